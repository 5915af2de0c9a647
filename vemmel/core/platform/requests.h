#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the page plug-ins ask of the platform.
namespace vemmel {

// A desktop notification; the title and body are plain text.
struct NotificationRequest {
    std::string app_name;
    std::string title;
    std::string body;

    bool operator==(const NotificationRequest&) const = default;
};

struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;  // without the dot

    bool operator==(const FileFilter&) const = default;
};

// A native dialog that picks files or folders to open, or a file to save.
struct FileDialogRequest {
    enum class Mode { Open, Save };
    Mode mode = Mode::Open;
    std::optional<std::string> title;
    // A folder to start in, or a file to preselect (or to name, for saving).
    std::optional<std::string> default_path;
    std::vector<FileFilter> filters;
    bool directory = false;  // pick folders instead of files (open only)
    bool multiple = false;   // open only
    bool can_create_directories = true;

    bool operator==(const FileDialogRequest&) const = default;
};

// The chosen paths; nothing when the dialog was cancelled.
using FileDialogAnswer = std::optional<std::vector<std::string>>;

}  // namespace vemmel
