#pragma once

#include <string>
#include <string_view>

#include "vemmel/grants.h"
#include "vemmel/result.h"

namespace velstrand {

// The access grants: the page-callable plug-in commands that the pages of
// window "main" may send, local ones and those of the game host. The lists
// are compile-time data; their patterns are compiled on the first call and
// shared by every table it returns.
vemmel::Result<vemmel::GrantTable> make_grant_table();

// The same for another host ("host" or "host:port"); for tests and
// measurements.
vemmel::Result<vemmel::GrantTable> make_grant_table_for(std::string_view game_host);

// "https://" + game host + "/*".
std::string remote_origin_pattern(std::string_view game_host);

}  // namespace velstrand
