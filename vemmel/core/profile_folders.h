#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "vemmel/result.h"

namespace vemmel::detail {

// What the web engine's profile folders are chosen from.
struct ProfileEnvironment {
    // The variables as set, empty when unset.
    std::string xdg_data_home;
    std::string xdg_cache_home;
    std::string home;
    // The home folder the password database names for this user, empty when
    // it names none.
    std::string account_home;
};

ProfileEnvironment current_profile_environment();

struct ProfileFolders {
    std::string data;
    std::string cache;
};

// The engine's data and cache folders, a sub-folder named `identifier` of
// the user's data and cache base folders. A base folder is resolved the way
// GLib resolves it: the XDG variable, else below the home folder, which is
// $HOME or else the password database's. Only absolute paths count. The
// error says why, when a base folder cannot be had this way: there is no
// shared stand-in.
Result<ProfileFolders> profile_folders(const ProfileEnvironment& env, std::string_view identifier);

// Makes `path` (and its parents) a folder for this user alone, or confirms
// that it is one: a folder that this user owns and may write. The error
// says why it is not.
Status prepare_private_folder(const std::string& path);

// Readies both folders of a profile. The error says why the engine cannot
// keep its data.
Status prepare_profile_folders(const std::string& data, const std::string& cache);

// The line for standard error when the engine runs without a kept profile.
std::string unkept_profile_line(const Error& why);

}  // namespace vemmel::detail
