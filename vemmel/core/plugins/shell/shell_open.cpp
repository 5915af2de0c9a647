#include "shell_open.h"

#include <array>
#include <string>

#include "ascii.h"

namespace vemmel::plugins {
namespace {

// `\w` of the regular expression: ASCII only, in any locale.
bool is_word_byte(char c) {
    return ascii::is_alnum(c) || c == '_';
}

// What `.` refuses when the expression runs over bytes: the line
// terminators U+2028 and U+2029 are three bytes in UTF-8, none of them a
// terminator on its own.
bool is_line_terminator(char c) {
    return c == '\n' || c == '\r';
}

}  // namespace

bool matches_open_pattern(std::string_view path) {
    // `^` holds only at the start, and the prefixes exclude each other. After
    // one, `\w+` then `.+` need a word byte and then any byte `.` takes: a
    // longer run of word bytes only ends where such a byte already was, so
    // nothing further along changes the answer.
    constexpr std::array<std::string_view, 4> prefixes = {"mailto:", "tel:", "http://", "https://"};
    for (const auto prefix : prefixes) {
        if (path.starts_with(prefix)) {
            const auto rest = path.substr(prefix.size());
            return rest.size() >= 2 && is_word_byte(rest[0]) && !is_line_terminator(rest[1]);
        }
    }
    return false;
}

Status validate_open_path(std::string_view path) {
    if (matches_open_pattern(path)) {
        return success();
    }
    return make_error(
        "Scoped command argument at position 0 was found, but failed regex validation " +
        std::string(open_pattern));
}

}  // namespace vemmel::plugins
