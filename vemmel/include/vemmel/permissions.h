#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace vemmel {

struct Permission {
    std::string identifier;
    std::optional<std::string> description;
    std::vector<std::string> allowed_commands;
    std::vector<std::string> denied_commands;
    std::optional<std::vector<nlohmann::json>> scope_allow;
    std::optional<std::vector<nlohmann::json>> scope_deny;
    std::optional<std::vector<std::uint8_t>> platforms;
    std::optional<std::uint64_t> version;
};

struct PermissionSet {
    std::string identifier;
    std::string description;
    std::vector<std::string> members;
};

// One group of page-callable commands: a built-in plug-in ("core:window") or
// a registered one ("dialog").
struct PermissionManifest {
    std::optional<PermissionSet> default_set;
    std::optional<nlohmann::json> global_scope_schema;
    std::map<std::string, Permission, std::less<>> permissions;
    std::map<std::string, PermissionSet, std::less<>> permission_sets;
};

// The key under which a manifest for the application's own commands would be.
inline constexpr std::string_view app_manifest_key = "__app-acl__";

// Manifests by key. The shell's own catalogue is compile-time data: its
// records are formed once, on the first look at them, so holding and
// querying it costs nothing at start-up.
class PermissionCatalogue {
  public:
    using Manifests = std::map<std::string, PermissionManifest, std::less<>>;

    PermissionCatalogue() = default;

    // Stores the manifest under `key`, replacing an earlier one.
    void insert(std::string key, PermissionManifest manifest);
    bool has_manifest(std::string_view key) const;
    const Manifests& manifests() const;

  private:
    friend PermissionCatalogue shell_permission_catalogue();

    bool shell_data_ = false;  // the shell's own manifests, not yet changed
    Manifests changed_;        // the whole catalogue once something was inserted
};

// The shell's own catalogue: its nine built-in plug-ins and the five
// platform plug-ins, each command with its allow- and deny- permission.
PermissionCatalogue shell_permission_catalogue();

}  // namespace vemmel
