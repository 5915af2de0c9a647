#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "vemmel/fatal.h"

namespace vemmel::detail {

// Runs the body of a callback that C code (GLib, GTK, a thread's start)
// called. An exception escaping it is a fault of the program: it stops the
// program here with its text instead of unwinding into C frames.
template <class Body>
decltype(auto) at_boundary(std::string_view where, Body&& body) noexcept {
    try {
        return body();
    } catch (const std::exception& error) {
        fatal_stop(FatalKind::FailedResult,
                   std::string(where) + " ended with an exception: " + error.what());
    } catch (...) {
        fatal_stop(FatalKind::FailedResult, std::string(where) + " ended with an exception");
    }
}

}  // namespace vemmel::detail
