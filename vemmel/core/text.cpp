/*
 * Replaces every non-overlapping occurrence of a pattern, scanning left to right and resuming just
 * past each match. An empty pattern returns the text unchanged.
 */
#include "vemmel/text.h"

namespace vemmel {

std::string replace_all(std::string_view text, std::string_view pattern,
                        std::string_view replacement) {
    if (pattern.empty()) {
        return std::string(text);
    }
    std::string result;
    std::size_t from = 0;
    for (auto at = text.find(pattern); at != std::string_view::npos;
         at = text.find(pattern, from)) {
        result.append(text, from, at - from);
        result.append(replacement);
        // Resuming past the whole match means "aaa" with pattern "aa" has exactly one replacement,
        // and the last 'a' is kept.
        from = at + pattern.size();
    }
    result.append(text, from);
    return result;
}

}  // namespace vemmel
