/*
 * Chooses and readies the web engine's private data and cache folders on a POSIX system.
 * current_profile_environment takes a snapshot of the XDG variables, HOME and the password
 * database's home. profile_folders turns that snapshot into two paths without touching the disk.
 * prepare_profile_folders then creates and checks each folder, and unkept_profile_line words the
 * warning for when that fails.
 */
#include "profile_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace vemmel::detail {
namespace {

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string account_home() {
    // sysconf may give -1 when it knows no limit, so 16384 bytes is used instead. Each ERANGE from
    // getpwuid_r doubles the buffer, 16384, 32768 and so on, and the doubling stops once it
    // reaches 1 MiB.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    while (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
           buffer.size() < (1u << 20)) {
        buffer.resize(buffer.size() * 2);
    }
    // `found` stays null when there is no entry or on any other error. The answer is then empty,
    // which the environment treats as no home.
    return found != nullptr && found->pw_dir != nullptr ? found->pw_dir : "";
}

std::optional<std::string> absolute(std::string_view path) {
    // Relative and empty paths answer nothing, so the caller falls back to its next candidate.
    // Trailing slashes are dropped but the root is kept: "/home/u//" gives "/home/u", and "///"
    // gives "/".
    if (!path.starts_with('/')) {
        return std::nullopt;
    }
    while (path.size() > 1 && path.ends_with('/')) {
        path.remove_suffix(1);
    }
    return std::string(path);
}

std::optional<std::string> below(const std::optional<std::string>& folder,
                                 std::string_view relative) {
    if (!folder) {
        return std::nullopt;
    }
    // The root is special-cased so that joining gives "/.cache", not "//.cache".
    return (*folder == "/" ? std::string() : *folder) + "/" + std::string(relative);
}

// Why neither candidate home folder serves.
std::string no_home_reason(const ProfileEnvironment& env) {
    const std::string home =
        env.home.empty() ? "HOME is not set" : "HOME (" + env.home + ") is not an absolute path";
    const std::string account = env.account_home.empty()
                                    ? "the password database names no home folder"
                                    : "the password database's home folder (" + env.account_home +
                                          ") is not an absolute path";
    return home + " and " + account;
}

std::string error_text(int error) {
    return std::strerror(error);
}

// Creates each missing folder along `path` for this user alone.
int make_folders(const std::string& path) {
    // Tries each prefix from the first slash after the root, so "/a/b" makes "/a" and then "/a/b".
    // Starting at index 1 skips the empty prefix before the leading slash. EEXIST is passed over;
    // any other failure returns its errno, and 0 means every level exists. Existing levels keep
    // their modes; only new ones get 0700.
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string prefix = path.substr(0, slash);
        if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
            return errno;
        }
        if (slash == std::string::npos) {
            return 0;
        }
    }
}

}  // namespace

ProfileEnvironment current_profile_environment() {
    return ProfileEnvironment{variable("XDG_DATA_HOME"), variable("XDG_CACHE_HOME"),
                              variable("HOME"), account_home()};
}

Result<ProfileFolders> profile_folders(const ProfileEnvironment& env, std::string_view identifier) {
    // HOME wins. The database's home counts only when HOME is not an absolute path.
    auto home = absolute(env.home);
    if (!home) {
        home = absolute(env.account_home);
    }
    // Each XDG variable wins when it is absolute; otherwise the base is below home. With
    // XDG_DATA_HOME unset, HOME "/home/u" and identifier "app", data becomes
    // "/home/u/.local/share/app".
    auto data = absolute(env.xdg_data_home);
    if (!data) {
        data = below(home, ".local/share");
    }
    auto cache = absolute(env.xdg_cache_home);
    if (!cache) {
        cache = below(home, ".cache");
    }
    // Data or cache can only be missing when home is missing too, which is why the reason speaks
    // only of HOME and the password database.
    if (!data || !cache) {
        return make_error("no private folder for it: " + no_home_reason(env));
    }
    // Neither below can answer nothing here, since data and cache were checked above.
    return ProfileFolders{*below(data, identifier), *below(cache, identifier)};
}

Status prepare_private_folder(const std::string& path) {
    if (const int error = make_folders(path); error != 0) {
        return make_error("the folder " + path + " cannot be made: " + error_text(error));
    }
    // mkdir's EEXIST accepts whatever entry was already there. These checks, made in order, refuse
    // a non-folder, a folder owned by another effective user, or one this user cannot write into
    // or enter.
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        return make_error("the folder " + path + " cannot be read: " + error_text(errno));
    }
    if (!S_ISDIR(status.st_mode)) {
        return make_error(path + " is not a folder");
    }
    if (status.st_uid != geteuid()) {
        return make_error("the folder " + path + " belongs to another user");
    }
    if (access(path.c_str(), W_OK | X_OK) != 0) {
        return make_error("the folder " + path + " cannot be written: " + error_text(errno));
    }
    return success();
}

Status prepare_profile_folders(const std::string& data, const std::string& cache) {
    // The data folder is readied first; its failure returns before the cache folder is touched.
    VEMMEL_TRY(prepare_private_folder(data));
    return prepare_private_folder(cache);
}

std::string unkept_profile_line(const Error& why) {
    return "Logins and other site data will not be kept after this run: " + why.text + "\n";
}

}  // namespace vemmel::detail
