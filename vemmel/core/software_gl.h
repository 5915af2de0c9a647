#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vemmel::detail {

// What tells, without starting GL, whether the web engine's GL would be a
// software renderer.
struct GlSignals {
    // A DRI render node (renderD128, ...) that this user may open: through
    // one Mesa reaches a GPU.
    bool render_node = false;
    // A device of a GPU driver that renders without a DRI render node
    // (NVIDIA's own driver, WSL's /dev/dxg, some ARM drivers).
    bool gpu_device_of_own_driver = false;
    // Mesa's variables as set; nothing when unset.
    std::optional<std::string> libgl_always_software;
    std::optional<std::string> gallium_driver;
};

// The signals of this machine: its devices under `devices` and this
// process's environment.
GlSignals current_gl_signals(const std::filesystem::path& devices = "/dev");

// Whether GL is surely a software renderer: Mesa told to render in software,
// or no GPU device it could render on. Hardware and unclear cases answer
// false, so that a machine with a GPU keeps the engine's default.
bool gl_is_software(const GlSignals& signals);

}  // namespace vemmel::detail
