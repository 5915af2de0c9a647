#include "debug_log.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace vemmel::detail {

bool debug_log_enabled() {
    static const bool enabled = [] {
        const char* value = std::getenv("VEMMEL_DEBUG");
        return value != nullptr && value[0] != '\0' && std::string_view(value) != "0";
    }();
    return enabled;
}

void debug_log(std::string_view line) {
    if (!debug_log_enabled()) {
        return;
    }
    // Lines may carry what a page asked for: control bytes are escaped and
    // a very long line is cut, so one line stays one readable line.
    constexpr std::size_t longest = 2000;
    std::string text = "[vemmel] ";
    for (const char c : line.substr(0, longest)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            text += escaped;
        } else {
            text.push_back(c);
        }
    }
    if (line.size() > longest) {
        text += "...";
    }
    // One write per line keeps lines from different threads apart.
    text.push_back('\n');
    std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace vemmel::detail
