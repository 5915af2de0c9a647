#pragma once

#include <string>
#include <string_view>

#include "vemmel/config.h"
#include "vemmel/image.h"
#include "vemmel/product.h"

namespace velstrand {

inline constexpr std::string_view product_name = "Velstrand";
inline constexpr std::string_view product_version = "1.2.5";
inline constexpr std::string_view short_name = "vost";

// "https://" + game host + path.
std::string game_address(std::string_view path);

// The compiled configuration, with the window address parsed on the way.
vemmel::Result<vemmel::ShellConfig> make_shell_config();
// The product information, with the version parsed on the way.
vemmel::Result<vemmel::ProductInfo> make_product_info();
// The first image of icons/icon.ico, referenced in place.
vemmel::ImageView default_window_icon();

}  // namespace velstrand
