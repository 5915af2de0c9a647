#pragma once

#include <nlohmann/json.hpp>

#include "vemmel/page_command.h"
#include "vemmel/result.h"

namespace vemmel::detail {

// Answers the call with the value or the error text.
inline void answer_call(const PageCommandCall& call, Result<nlohmann::json> answer) {
    if (answer.ok()) {
        call.reply().answer(std::move(answer).value());
    } else {
        call.reply().answer_error(answer.error().text);
    }
}

}  // namespace vemmel::detail
