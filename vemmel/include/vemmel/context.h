#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "vemmel/config.h"
#include "vemmel/image.h"
#include "vemmel/product.h"

namespace vemmel {

class AccessAuthority;
class AssetProvider;

// The compiled-in context the shell runs on: built once at start, read-only
// afterwards.
struct ShellContext {
    ShellConfig config;
    ProductInfo product;
    std::optional<ImageView> app_icon;
    std::optional<ImageView> default_window_icon;
    std::optional<ImageView> tray_icon;
    std::shared_ptr<AccessAuthority> authority;
    std::shared_ptr<const AssetProvider> assets;
    // Page-side API scripts of the plug-ins, injected into every page.
    std::vector<std::string_view> page_scripts;
};

}  // namespace vemmel
