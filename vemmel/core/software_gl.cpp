#include "software_gl.h"

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <string_view>
#include <system_error>

#include "ascii.h"

namespace vemmel::detail {
namespace {

// Device files of GPU drivers that need no DRI render node.
constexpr std::array<std::string_view, 5> own_driver_devices = {"nvidiactl", "dxg", "mali0",
                                                                "galcore", "pvrsrvkm"};

std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}

// A render node this user may open: Mesa renders in software without one.
bool has_usable_render_node(const std::filesystem::path& dri) {
    std::error_code error;
    for (std::filesystem::directory_iterator entry(dri, error), end; !error && entry != end;
         entry.increment(error)) {
        const auto& path = entry->path();
        if (path.filename().string().starts_with("renderD") &&
            access(path.c_str(), R_OK | W_OK) == 0) {
            return true;
        }
    }
    return false;
}

// Mesa's reading of a true boolean variable.
bool mesa_true(const std::optional<std::string>& value) {
    if (!value) {
        return false;
    }
    const auto lower = ascii::to_lower(*value);
    return lower == "1" || lower == "true" || lower == "y" || lower == "yes";
}

bool names_software_driver(const std::optional<std::string>& driver) {
    return driver && (*driver == "llvmpipe" || *driver == "softpipe");
}

}  // namespace

GlSignals current_gl_signals(const std::filesystem::path& devices) {
    GlSignals signals;
    signals.render_node = has_usable_render_node(devices / "dri");
    for (const auto name : own_driver_devices) {
        std::error_code error;
        signals.gpu_device_of_own_driver =
            signals.gpu_device_of_own_driver || std::filesystem::exists(devices / name, error);
    }
    signals.libgl_always_software = variable("LIBGL_ALWAYS_SOFTWARE");
    signals.gallium_driver = variable("GALLIUM_DRIVER");
    return signals;
}

bool gl_is_software(const GlSignals& signals) {
    // A driver of its own may be the one the engine picks, and it ignores
    // Mesa's variables.
    if (signals.gpu_device_of_own_driver) {
        return false;
    }
    if (mesa_true(signals.libgl_always_software) || names_software_driver(signals.gallium_driver)) {
        return true;
    }
    return !signals.render_node;
}

}  // namespace vemmel::detail
