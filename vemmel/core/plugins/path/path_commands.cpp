/*
 * Provides string-only path helpers with '/' separators: normalize, join, resolve, dirname,
 * basename and extname. It also looks up well-known base folders from an `Environment` snapshot
 * holding HOME, the XDG variables and the executable's folder. `join` and `resolve` both finish
 * with `normalize`, and `resolve_directory` joins a base folder with a relative path through
 * `join`. `current_environment` reads the process environment once. `resolve_directory` reads only
 * the `Environment` it is given, so its result depends only on its arguments.
 */
#include "path_commands.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace vemmel::plugins::paths {
namespace {

// Empty parts are dropped, so "/a//b/" gives {"a", "b"}. The views point into `path`, which must
// outlive them.
std::vector<std::string_view> split(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        const auto slash = path.find('/', start);
        const auto end = slash == std::string_view::npos ? path.size() : slash;
        if (end > start) {
            parts.push_back(path.substr(start, end - start));
        }
        if (slash == std::string_view::npos) {
            break;
        }
        start = slash + 1;
    }
    return parts;
}

// A lone "/" is kept: "a//" gives "a", and "///" gives "/".
std::string without_trailing_slashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// Unset or relative values become empty, which the folder lookup treats as not set.
std::string env_or_empty(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] == '/' ? value : "";
}

}  // namespace

bool is_absolute(std::string_view path) {
    return path.starts_with('/');
}

// "a/../../b" gives "../b": the first ".." removes "a", and the second has nothing to remove in a
// relative path, so it is kept. In an absolute path ".." stops at the root: "/../x" gives "/x".
std::string normalize(std::string_view path) {
    if (path.empty()) {
        return ".";
    }
    const bool absolute = is_absolute(path);
    const bool trailing = path.back() == '/';
    std::vector<std::string_view> kept;
    for (const auto part : split(path)) {
        if (part == ".") {
            continue;
        }
        if (part == "..") {
            // A kept ".." is never cancelled, so "../../a" stays as it is.
            if (!kept.empty() && kept.back() != "..") {
                kept.pop_back();
            } else if (!absolute) {
                kept.push_back(part);
            }
            continue;
        }
        kept.push_back(part);
    }
    std::string result = absolute ? "/" : "";
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i > 0) {
            result += '/';
        }
        result += kept[i];
    }
    // All parts cancelled: "a/.." gives ".", "./" gives "./", and "/.." gives "/".
    if (result.empty()) {
        return absolute ? "/" : (trailing ? "./" : ".");
    }
    // A trailing slash in the input survives: "a/b/" stays "a/b/".
    if (trailing && result != "/") {
        result += '/';
    }
    return result;
}

// Empty parts are skipped, and a later absolute part does not restart the path: {"a", "/b"} joins
// to "a//b", which normalizes to "a/b". All-empty input gives ".".
std::string join(const std::vector<std::string>& parts) {
    std::string joined;
    for (const auto& part : parts) {
        if (part.empty()) {
            continue;
        }
        if (!joined.empty()) {
            joined += '/';
        }
        joined += part;
    }
    return normalize(joined);
}

// Walks right to left and prepends each part until the result is absolute. For {"/a", "b", "/c",
// "d"} it builds "d", then "/c/d", and stops. A relative result is placed under
// `working_directory`: {"x"} with "/home/u" gives "/home/u/x".
std::string resolve(const std::vector<std::string>& parts, std::string_view working_directory) {
    std::string resolved;
    for (auto part = parts.rbegin(); part != parts.rend() && !is_absolute(resolved); ++part) {
        if (part->empty()) {
            continue;
        }
        resolved = resolved.empty() ? *part : *part + "/" + resolved;
    }
    if (!is_absolute(resolved)) {
        resolved = std::string(working_directory) + (resolved.empty() ? "" : "/" + resolved);
    }
    return without_trailing_slashes(normalize(resolved));
}

// "/a/b/" gives "/a", "a" gives ".", "/a" gives "/", and "a//b" cuts to "a/", whose slash is then
// trimmed.
std::string dirname(std::string_view path) {
    if (path.empty()) {
        return ".";
    }
    std::string trimmed = without_trailing_slashes(std::string(path));
    const auto slash = trimmed.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    if (slash == 0) {
        return "/";
    }
    return without_trailing_slashes(trimmed.substr(0, slash));
}

// "/" has no base name. The extension is stripped only when it is shorter than the name:
// ("/a/b.txt", ".txt") gives "b", but (".txt", ".txt") keeps ".txt".
std::string basename(std::string_view path, std::string_view extension) {
    std::string trimmed = without_trailing_slashes(std::string(path));
    if (trimmed == "/") {
        return "";
    }
    const auto slash = trimmed.rfind('/');
    std::string base = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
    if (!extension.empty() && base.size() > extension.size() && base.ends_with(extension)) {
        base.resize(base.size() - extension.size());
    }
    return base;
}

// Uses the last dot: "a.tar.gz" gives ".gz" and "a." gives ".". A leading dot, as in ".bashrc",
// gives "".
std::string extname(std::string_view path) {
    const std::string base = basename(path);
    const auto dot = base.rfind('.');
    if (dot == std::string::npos || dot == 0) {
        return "";
    }
    return base.substr(dot);
}

Environment current_environment(std::string identifier) {
    Environment env;
    env.home = env_or_empty("HOME");
    env.identifier = std::move(identifier);
    env.xdg_cache_home = env_or_empty("XDG_CACHE_HOME");
    env.xdg_config_home = env_or_empty("XDG_CONFIG_HOME");
    env.xdg_data_home = env_or_empty("XDG_DATA_HOME");
    env.xdg_runtime_dir = env_or_empty("XDG_RUNTIME_DIR");
    char executable[PATH_MAX];
    // readlink writes no terminating NUL, so the returned length bounds the string. On failure it
    // returns -1 and the executable folder stays empty.
    const auto length = readlink("/proc/self/exe", executable, sizeof executable - 1);
    if (length > 0) {
        env.executable_directory =
            dirname(std::string_view(executable, static_cast<std::size_t>(length)));
    }
    return env;
}

// Each XDG value falls back to a folder under home, and a missing home is an error. With
// HOME=/home/u, XDG_CONFIG_HOME unset, Config and "app/x.json", the result is
// "/home/u/.config/app/x.json".
Result<std::string> resolve_directory(int directory, std::string_view path,
                                      const Environment& env) {
    // `below_home("")` gives home plus a trailing slash, which the final step trims or normalizes
    // away.
    const auto below_home = [&](std::string_view relative) -> Result<std::string> {
        if (env.home.empty()) {
            return make_error("unknown path: the home folder is not set");
        }
        return env.home + "/" + std::string(relative);
    };
    const auto xdg = [&](const std::string& set, std::string_view fallback) {
        return set.empty() ? below_home(fallback) : Result<std::string>(set);
    };
    // Numbers that match no case below keep this error.
    Result<std::string> base =
        make_error("unknown path: no folder has the number " + std::to_string(directory));
    switch (static_cast<BaseDirectory>(directory)) {
        case BaseDirectory::Audio:
            base = below_home("Music");
            break;
        case BaseDirectory::Cache:
            base = xdg(env.xdg_cache_home, ".cache");
            break;
        case BaseDirectory::Config:
            base = xdg(env.xdg_config_home, ".config");
            break;
        case BaseDirectory::Data:
        case BaseDirectory::LocalData:
            base = xdg(env.xdg_data_home, ".local/share");
            break;
        case BaseDirectory::Document:
            base = below_home("Documents");
            break;
        case BaseDirectory::Download:
            base = below_home("Downloads");
            break;
        case BaseDirectory::Picture:
            base = below_home("Pictures");
            break;
        case BaseDirectory::Public:
            base = below_home("Public");
            break;
        case BaseDirectory::Video:
            base = below_home("Videos");
            break;
        case BaseDirectory::Resource:
        case BaseDirectory::Executable:
            base = env.executable_directory.empty()
                       ? Result<std::string>(make_error("unknown path: no executable folder"))
                       : Result<std::string>(env.executable_directory);
            break;
        case BaseDirectory::Temp:
            base = std::string("/tmp");
            break;
        // The app folders append the identifier to the XDG folder; an error from the XDG lookup is
        // passed on unchanged.
        case BaseDirectory::AppConfig: {
            auto config = xdg(env.xdg_config_home, ".config");
            base = config.ok() ? Result<std::string>(*config + "/" + env.identifier) : config;
            break;
        }
        case BaseDirectory::AppData:
        case BaseDirectory::AppLocalData: {
            auto data = xdg(env.xdg_data_home, ".local/share");
            base = data.ok() ? Result<std::string>(*data + "/" + env.identifier) : data;
            break;
        }
        case BaseDirectory::AppCache: {
            auto cache = xdg(env.xdg_cache_home, ".cache");
            base = cache.ok() ? Result<std::string>(*cache + "/" + env.identifier) : cache;
            break;
        }
        // Logs sit under the data folder: "<data>/<identifier>/logs".
        case BaseDirectory::AppLog: {
            auto data = xdg(env.xdg_data_home, ".local/share");
            base = data.ok() ? Result<std::string>(*data + "/" + env.identifier + "/logs") : data;
            break;
        }
        case BaseDirectory::Desktop:
            base = below_home("Desktop");
            break;
        case BaseDirectory::Font:
            base = below_home(".local/share/fonts");
            break;
        case BaseDirectory::Home:
            base = below_home("");
            break;
        case BaseDirectory::Runtime:
            base = env.xdg_runtime_dir.empty()
                       ? Result<std::string>(make_error("unknown path: XDG_RUNTIME_DIR is not set"))
                       : Result<std::string>(env.xdg_runtime_dir);
            break;
        case BaseDirectory::Template:
            base = below_home("Templates");
            break;
    }
    if (!base.ok()) {
        return base.error();
    }
    // An empty path returns the base folder without trailing slashes. Otherwise the base and path
    // are joined and normalized.
    return path.empty() ? without_trailing_slashes(*base) : join({*base, std::string(path)});
}

}  // namespace vemmel::plugins::paths
