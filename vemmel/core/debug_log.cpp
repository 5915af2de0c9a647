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
    // One write per line keeps lines from different threads apart.
    std::string text = "[vemmel] ";
    text.append(line);
    text.push_back('\n');
    std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace vemmel::detail
