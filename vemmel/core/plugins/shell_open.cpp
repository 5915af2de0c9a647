#include "shell_open.h"

// GCC 12 warns of a moved std::function inside std::regex's automaton as
// maybe uninitialised when sanitizers instrument it; the library is fine.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#include <string>

namespace vemmel::plugins {

Status validate_open_path(std::string_view path, std::string_view pattern) {
    const std::regex expression{std::string(pattern), std::regex::ECMAScript};
    if (std::regex_search(path.begin(), path.end(), expression)) {
        return success();
    }
    return make_error(
        "Scoped command argument at position 0 was found, but failed regex validation " +
        std::string(pattern));
}

}  // namespace vemmel::plugins
