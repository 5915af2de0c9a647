#include "vemmel/fatal.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "vemmel/error_line.h"

namespace vemmel {
namespace {

std::string_view kind_text(FatalKind kind) {
    switch (kind) {
        case FatalKind::MissingValue:
            return "missing value";
        case FatalKind::FailedResult:
            return "failed result";
    }
    return "failure";
}

}  // namespace

void fatal_stop(FatalKind kind, std::string_view text, std::source_location location) {
    write_error_line("fatal error (" + std::string(kind_text(kind)) + ") at " +
                     location.file_name() + ":" + std::to_string(location.line()) + ": " +
                     std::string(text));
    std::fflush(stdout);
    // No destructors run: other threads and the platform may still hold what
    // they would tear down.
    std::_Exit(fatal_exit_code);
}

}  // namespace vemmel
