/*
 * Turns the shell's compile-time command lists into permission manifests and serves them through
 * PermissionCatalogue. make_manifest derives an allow- and a deny- permission per command, plus a
 * default set. shell_manifests builds every manifest once into a shared static map. A catalogue
 * from shell_permission_catalogue reads that shared map until its first insert, which copies it
 * into the catalogue's own changed_ map and serves only that copy from then on.
 */
#include <algorithm>

#include "vemmel/permissions.h"
#include "vemmel/shell_catalogue.h"

namespace vemmel {
namespace {

// Only underscores change, so "set_as_app_menu" becomes "set-as-app-menu"; case and every other
// character stay as given.
std::string hyphenated(std::string_view command) {
    std::string text(command);
    std::replace(text.begin(), text.end(), '_', '-');
    return text;
}

// Used both for the allow permission's key and for the default set's members, so the two always
// spell a command alike: "emit_to" gives "allow-emit-to".
std::string allow_identifier(std::string_view command) {
    return "allow-" + hyphenated(command);
}

Permission allow_permission(std::string_view command) {
    Permission permission;
    permission.identifier = allow_identifier(command);
    // The description keeps the command's underscored spelling, while the identifier is
    // hyphenated.
    permission.description =
        "Enables the " + std::string(command) + " command without any pre-configured scope.";
    permission.allowed_commands.emplace_back(command);
    return permission;
}

Permission deny_permission(std::string_view command) {
    Permission permission;
    permission.identifier = "deny-" + hyphenated(command);
    permission.description =
        "Denies the " + std::string(command) + " command without any pre-configured scope.";
    permission.denied_commands.emplace_back(command);
    return permission;
}

// What the shell plug-in's scope entries look like; nothing checks against it
// while the grants carry no scope.
constexpr std::string_view shell_scope_schema = R"json({
  "$schema": "http://json-schema.org/draft-07/schema#",
  "title": "Entry",
  "description": "A command allowed to be executed by the webview API.",
  "type": "object",
  "required": ["args", "cmd", "name", "sidecar"],
  "properties": {
    "args": {
      "description": "The arguments the page may pass to the command.",
      "allOf": [{"$ref": "#/definitions/ShellAllowedArgs"}]
    },
    "cmd": {
      "description": "The program to run. It may begin with a variable that stands for a system base folder: `$AUDIO`, `$CACHE`, `$CONFIG`, `$DATA`, `$LOCALDATA`, `$DESKTOP`, `$DOCUMENT`, `$DOWNLOAD`, `$EXE`, `$FONT`, `$HOME`, `$PICTURE`, `$PUBLIC`, `$RUNTIME`, `$TEMPLATE`, `$VIDEO`, `$RESOURCE`, `$APP`, `$LOG`, `$TEMP`, `$APPCONFIG`, `$APPDATA`, `$APPLOCALDATA`, `$APPCACHE`, `$APPLOG`.",
      "type": "string"
    },
    "name": {
      "description": "The name under which a page calls this allowed command, with its arguments.",
      "type": "string"
    },
    "sidecar": {
      "description": "Whether the command is a sidecar command.",
      "type": "boolean"
    }
  },
  "definitions": {
    "ShellAllowedArgs": {
      "description": "The arguments a page may pass: all or none, or exactly the listed ones.",
      "anyOf": [
        {"description": "true allows any arguments, false none.", "type": "boolean"},
        {
          "description": "The only arguments allowed.",
          "type": "array",
          "items": {"$ref": "#/definitions/ShellAllowedArg"}
        }
      ]
    },
    "ShellAllowedArg": {
      "description": "One allowed argument.",
      "anyOf": [
        {"description": "A fixed argument, passed in the order given.", "type": "string"},
        {
          "description": "An argument the page passes, checked against a regular expression.",
          "type": "object",
          "required": ["validator"],
          "properties": {
            "raw": {
              "default": false,
              "description": "Use the expression as written instead of anchoring it at both ends.",
              "type": "boolean"
            },
            "validator": {
              "description": "The regular expression a value passed by the page must match.",
              "type": "string"
            }
          },
          "additionalProperties": false
        }
      ]
    }
  }
})json";

PermissionManifest make_manifest(const shell_catalogue::ManifestData& data) {
    PermissionManifest manifest;
    for (const auto command : data.commands) {
        auto allow = allow_permission(command);
        manifest.permissions.emplace(allow.identifier, std::move(allow));
    }
    for (const auto command : data.commands) {
        auto deny = deny_permission(command);
        manifest.permissions.emplace(deny.identifier, std::move(deny));
    }
    // Members are derived from data.default_commands through allow_identifier. A manifest with no
    // default commands still gets a "default" set, with an empty member list.
    manifest.default_set = PermissionSet{"default", std::string(data.default_description), {}};
    for (const auto command : data.default_commands) {
        manifest.default_set->members.push_back(allow_identifier(command));
    }
    // Only the manifest keyed "shell" carries the parsed scope schema.
    if (data.key == "shell") {
        manifest.global_scope_schema = nlohmann::json::parse(shell_scope_schema);
    }
    return manifest;
}

}  // namespace

namespace {

// The language makes the initialisation of a function-local static run once, even if threads race
// on the first call. Every caller therefore gets the same map.
const PermissionCatalogue::Manifests& shell_manifests() {
    // Formed on first use and never changed afterwards.
    static const PermissionCatalogue::Manifests built = [] {
        PermissionCatalogue::Manifests manifests;
        for (const auto& data : shell_catalogue::manifests) {
            manifests.emplace(std::string(data.key), make_manifest(data));
        }
        return manifests;
    }();
    return built;
}

}  // namespace

void PermissionCatalogue::insert(std::string key, PermissionManifest manifest) {
    // Copy on first write: the shared map is copied whole before the change, so it stays untouched
    // for every other catalogue.
    if (shell_data_) {
        changed_ = shell_manifests();
        shell_data_ = false;
    }
    // insert_or_assign replaces a manifest already stored under key, including a built-in one.
    changed_.insert_or_assign(std::move(key), std::move(manifest));
}

bool PermissionCatalogue::has_manifest(std::string_view key) const {
    // While unchanged, the lookup goes straight to the compile-time data and does not force
    // shell_manifests to build.
    if (shell_data_) {
        return shell_catalogue::find_manifest(key) != nullptr;
    }
    return changed_.find(key) != changed_.end();
}

const PermissionCatalogue::Manifests& PermissionCatalogue::manifests() const {
    // A reference taken before the first insert keeps pointing at the shared map and will not show
    // later inserts.
    return shell_data_ ? shell_manifests() : changed_;
}

PermissionCatalogue shell_permission_catalogue() {
    PermissionCatalogue catalogue;
    catalogue.shell_data_ = true;
    return catalogue;
}

}  // namespace vemmel
