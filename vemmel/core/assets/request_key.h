#pragma once

#include <string>
#include <string_view>

#include "vemmel/result.h"

namespace vemmel {

// The table key for a request of the local origin: the address's path
// without query and fragment, one trailing "/" removed, percent-decoded,
// "index.html" when nothing is left, rooted and with single "/" between its
// parts. `address` is a full address of the local origin or just its path;
// an address of another origin is an error.
Result<std::string> local_page_key(std::string_view address);

}  // namespace vemmel
