#pragma once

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
    // and without waiting; the platform reaps it when it ends.
    Result<ChildProcess> start_process(std::string_view program,
                                       const std::vector<std::string>& arguments) {
        return start_process_impl(program, arguments);
    }

  protected:
    virtual Result<ChildProcess> start_process_impl(std::string_view program,
                                                    const std::vector<std::string>& arguments) = 0;
};

}  // namespace vemmel
