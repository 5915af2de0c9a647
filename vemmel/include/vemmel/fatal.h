#pragma once

#include <source_location>
#include <string_view>

#include "vemmel/result.h"

namespace vemmel {

// Exit code of every fatal stop.
inline constexpr int fatal_exit_code = 101;

enum class FatalKind {
    MissingValue,  // something that must exist was absent
    FailedResult,  // an operation that must succeed failed
};

// Writes one line naming the kind, the source location and the text to
// standard error, then ends the process with `fatal_exit_code`.
[[noreturn]] void fatal_stop(FatalKind kind, std::string_view text,
                             std::source_location location = std::source_location::current());

// Unwraps a value that must be present.
template <class T>
T expect_present(std::optional<T> value, std::string_view what,
                 std::source_location location = std::source_location::current()) {
    if (!value) {
        fatal_stop(FatalKind::MissingValue, what, location);
    }
    return std::move(*value);
}

// Unwraps a result that must have succeeded.
template <class T>
T expect_ok(Result<T> result, std::source_location location = std::source_location::current()) {
    if (!result.ok()) {
        fatal_stop(FatalKind::FailedResult, result.error().text, location);
    }
    return std::move(result).value();
}

inline void expect_ok(const Status& status,
                      std::source_location location = std::source_location::current()) {
    if (!status.ok()) {
        fatal_stop(FatalKind::FailedResult, status.error().text, location);
    }
}

}  // namespace vemmel
