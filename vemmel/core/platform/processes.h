#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "vemmel/process.h"
#include "vemmel/result.h"

namespace vemmel {

// Programs the shell starts. Called on the event-loop thread; nothing is
// called back.
class ProcessBackend {
  public:
    virtual ~ProcessBackend() = default;

    // Starts a program found on PATH with these arguments, without a shell
    // and without waiting; the platform reaps it when it ends. An argument
    // vector ends each argument at a NUL byte, so an argument holding one is
    // refused rather than handed over cut short.
    Result<ChildProcess> start_process(std::string_view program,
                                       const std::vector<std::string>& arguments) {
        const auto holds_nul = [](const std::string& text) {
            return text.find('\0') != std::string::npos;
        };
        if (std::ranges::any_of(arguments, holds_nul)) {
            return make_error("cannot start " + std::string(program) +
                              ": an argument holds a NUL byte");
        }
        return start_process_impl(program, arguments);
    }

  protected:
    virtual Result<ChildProcess> start_process_impl(std::string_view program,
                                                    const std::vector<std::string>& arguments) = 0;
};

}  // namespace vemmel
