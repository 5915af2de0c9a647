#pragma once

#include <functional>
#include <string>
#include <utility>

#include "boundary.h"
#include "vemmel/result.h"

namespace vemmel::detail {

// A callback that someone waits on, held where it may be dropped unanswered
// (by a dialog destroyed without an answer, a loop that has stopped, a call
// whose reply never came). It answers once: with the answer it is given, or,
// when it goes without one, with an error saying why.
template <class Answer>
class AnswerOnce {
  public:
    AnswerOnce(std::function<void(Answer)> answer, std::string unanswered)
        : answer_(std::move(answer)), unanswered_(std::move(unanswered)) {}
    AnswerOnce(const AnswerOnce&) = delete;
    AnswerOnce& operator=(const AnswerOnce&) = delete;
    ~AnswerOnce() {
        if (auto answer = take()) {
            at_boundary(stop_program, "an unanswered callback",
                        [&] { answer(Answer(make_error(unanswered_))); });
        }
    }

    // The callback, for the one answer; nothing once it has been taken.
    std::function<void(Answer)> take() { return std::exchange(answer_, nullptr); }

  private:
    std::function<void(Answer)> answer_;
    std::string unanswered_;
};

}  // namespace vemmel::detail
