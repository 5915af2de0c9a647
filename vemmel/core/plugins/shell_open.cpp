#include "shell_open.h"

#include <regex>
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
