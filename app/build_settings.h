#pragma once

#include <string_view>

// Values chosen when the program is built (CMake cache variables).
namespace velstrand::build_settings {

extern const std::string_view game_host;
extern const std::string_view identifier;
extern const std::string_view authors;
// PEM text of a certificate trusted for the game host only; empty in a
// default build.
extern const std::string_view trusted_certificate_pem;

}  // namespace velstrand::build_settings
