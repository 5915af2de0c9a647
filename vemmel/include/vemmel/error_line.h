#pragma once

#include <string_view>

namespace vemmel {

// Writes the text and a line end to standard error in one write, so lines
// from different threads stay apart, and flushes it. For failures the
// program survives and a user or a log should still see.
void write_error_line(std::string_view text);

}  // namespace vemmel
