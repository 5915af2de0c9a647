#pragma once

#include <string>
#include <string_view>

namespace vemmel {

// Replaces every occurrence of `pattern`, scanning once from the left: the
// replacement text is never scanned again. An empty pattern changes nothing.
std::string replace_all(std::string_view text, std::string_view pattern,
                        std::string_view replacement);

}  // namespace vemmel
