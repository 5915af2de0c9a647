/*
 * Writes the text and a newline to standard error in one write, then flushes.
 */
#include "vemmel/error_line.h"

#include <cstdio>
#include <string>

namespace vemmel {

void write_error_line(std::string_view text) {
    std::string line(text);
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace vemmel
