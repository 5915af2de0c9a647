#pragma once

#include <string_view>

namespace vemmel::detail {

// vemmel/js/core.js, embedded at build time: publishes
// window.__VEMMEL__.core.invoke(name, args) in every page.
extern const std::string_view core_bridge_script;

}  // namespace vemmel::detail
