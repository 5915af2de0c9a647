#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vemmel/result.h"

// POSIX path operations the page may call; every one works on text only and
// touches no file.
namespace vemmel::plugins::paths {

std::string normalize(std::string_view path);
std::string join(const std::vector<std::string>& parts);
// Joins from the right until a part is absolute, starting from `working_directory`.
std::string resolve(const std::vector<std::string>& parts, std::string_view working_directory);
std::string dirname(std::string_view path);
std::string basename(std::string_view path, std::string_view extension = {});
std::string extname(std::string_view path);
bool is_absolute(std::string_view path);

// The folders a page can name by number, as the page script numbers them.
enum class BaseDirectory {
    Audio = 1,
    Cache,
    Config,
    Data,
    LocalData,
    Document,
    Download,
    Picture,
    Public,
    Video,
    Resource,
    Temp,
    AppConfig,
    AppData,
    AppLocalData,
    AppCache,
    AppLog,
    Desktop,
    Executable,
    Font,
    Home,
    Runtime,
    Template,
};

struct Environment {
    std::string home;
    std::string identifier;
    std::string executable_directory;
    // XDG variables as set, empty when unset.
    std::string xdg_cache_home;
    std::string xdg_config_home;
    std::string xdg_data_home;
    std::string xdg_runtime_dir;
};

Environment current_environment(std::string identifier);

// The folder, with `path` joined to it; an error for a number that names no
// folder or a folder this platform does not have.
Result<std::string> resolve_directory(int directory, std::string_view path, const Environment& env);

}  // namespace vemmel::plugins::paths
