#include "config.h"

#include "build_settings.h"
#include "icon_data.h"

namespace velstrand {
namespace {

// Drops a trailing port, so "host:8443" gives "host", and a host with no colon comes back whole. A
// bracketed IPv6 literal is cut after its ']', so "[::1]:8443" gives "[::1]" and its inner colons
// are not taken for a port.
std::string host_without_port(std::string_view host) {
    if (host.starts_with("[")) {
        return std::string(host.substr(0, host.find(']') + 1));
    }
    return std::string(host.substr(0, host.rfind(':')));
}

vemmel::Result<vemmel::WindowDefinition> main_window() {
    VEMMEL_TRY_ASSIGN(auto address,
                      vemmel::WindowUrl::external(game_address("/vost/client/login.php")));
    vemmel::WindowDefinition window;
    window.label = "main";
    window.url = std::move(address);
    window.title = std::string(product_name);
    window.width = 600.0;
    window.height = 430.0;
    window.resizable = false;
    window.maximizable = false;
    // Starts hidden; setup_app centres it and then shows it.
    window.visible = false;
    window.theme = vemmel::Theme::Dark;
    return window;
}

}  // namespace

std::string game_address(std::string_view path) {
    return "https://" + std::string(build_settings::game_host) + std::string(path);
}

vemmel::Result<vemmel::ShellConfig> make_shell_config() {
    VEMMEL_TRY_ASSIGN(auto window, main_window());
    vemmel::ShellConfig config;
    config.product_name = std::string(product_name);
    config.version = std::string(product_version);
    config.identifier = std::string(build_settings::identifier);
    config.windows.push_back(std::move(window));
    config.page_global_api = true;
    // Packaging data only: the build embeds the pages from the repository's web/.
    config.frontend_folder = "../src";
    config.icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                    "icons/icon.icns", "icons/icon.ico"};
    config.plugin_settings["shell"]["open"] = "true";
    // With the default empty certificate no trust entry is set.
    if (!build_settings::trusted_certificate_pem.empty()) {
        config.trusted_certificate =
            vemmel::TrustedCertificate{host_without_port(build_settings::game_host),
                                       std::string(build_settings::trusted_certificate_pem)};
    }
    return config;
}

vemmel::Result<vemmel::ProductInfo> make_product_info() {
    // A product_version that does not parse as a semantic version makes this return that error
    // instead of a ProductInfo.
    VEMMEL_TRY_ASSIGN(auto version, vemmel::SemanticVersion::parse(product_version));
    vemmel::ProductInfo product;
    product.name = std::string(product_name);
    product.version = std::move(version);
    product.authors = std::string(build_settings::authors);
    product.description = std::string(product_name);
    product.short_name = std::string(short_name);
    return product;
}

vemmel::ImageView default_window_icon() {
    return vemmel::ImageView{default_window_icon_size, default_window_icon_size,
                             default_window_icon_rgba};
}

}  // namespace velstrand
