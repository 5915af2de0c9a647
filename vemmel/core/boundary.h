#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "vemmel/error_line.h"
#include "vemmel/fatal.h"

namespace vemmel::detail {

// What a callback that C code (GLib, GTK, WebKit, GIO, a thread's start)
// called does with an exception escaping its body. Nothing unwinds into C
// frames; each call site names its policy.

// The exception is a fault of the program: stop it here with its text.
struct StopProgram {};
inline constexpr StopProgram stop_program{};

// The callback's work is lost, the program is not: one line on standard
// error, and the caller goes on. For bodies that answer nothing.
struct LogAndGoOn {};
inline constexpr LogAndGoOn log_and_go_on{};

// Someone waits for the body's answer: the exception's text goes to them as
// the answer instead. `answer` takes the text and gives what the body would
// have returned.
template <class Answer>
struct AnswerWaiter {
    Answer answer;
};
template <class Answer>
AnswerWaiter<std::decay_t<Answer>> answer_waiter(Answer&& answer) {
    return {std::forward<Answer>(answer)};
}

inline std::string exception_text(std::string_view where) {
    try {
        throw;
    } catch (const std::exception& error) {
        return std::string(where) + " ended with an exception: " + error.what();
    } catch (...) {
        return std::string(where) + " ended with an exception";
    }
}

template <class Body>
decltype(auto) at_boundary(StopProgram, std::string_view where, Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        fatal_stop(FatalKind::FailedResult, exception_text(where));
    }
}

template <class Body>
void at_boundary(LogAndGoOn, std::string_view where, Body&& body) noexcept {
    static_assert(std::is_void_v<decltype(body())>, "a body that answers needs a waiter");
    try {
        body();
    } catch (...) {
        try {
            write_error_line(exception_text(where));
        } catch (...) {
            // Nothing is left to tell it with.
        }
    }
}

template <class Answer, class Body>
decltype(auto) at_boundary(const AnswerWaiter<Answer>& policy, std::string_view where,
                           Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        // Building the answer may throw too; that is a fault of the program.
        return at_boundary(stop_program, where,
                           [&] { return policy.answer(exception_text(where)); });
    }
}

}  // namespace vemmel::detail
