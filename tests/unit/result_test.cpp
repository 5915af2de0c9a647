/*
 * Exercises vemmel::Result and Status, which hold either a value or an error with text. Also
 * covers VEMMEL_TRY_ASSIGN, which moves the value of a successful Result into a new or existing
 * variable, or returns the failure's error from the enclosing function. Small helpers build
 * successes and failures of any type, and Counted records copies and moves to show how a value
 * travelled.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "vemmel/result.h"

namespace {

// error() on a success throws std::logic_error, alike for a Result holding a value and for a
// Status.
TEST(Result, AskingASuccessForItsErrorFailsTheSameWayForValuesAndStatuses) {
    const vemmel::Result<std::string> value = std::string("answer");
    const vemmel::Status status = vemmel::success();
    EXPECT_THROW((void)value.error(), std::logic_error);
    EXPECT_THROW((void)status.error(), std::logic_error);
}

TEST(Result, FailuresCarryTheirText) {
    const vemmel::Result<int> value = vemmel::make_error("no value");
    const vemmel::Status status = vemmel::make_error("no status");
    EXPECT_EQ(value.error().text, "no value");
    EXPECT_EQ(status.error().text, "no status");
}

// Counts how a value reached its holder.
struct Counted {
    Counted() = default;
    // Each copy adds one to the source's copies and each move adds one to its moves, so the counts
    // a value ends with describe every hop it took.
    Counted(const Counted& other) : copies(other.copies + 1), moves(other.moves) {}
    Counted(Counted&& other) noexcept : copies(other.copies), moves(other.moves + 1) {}
    Counted& operator=(const Counted& other) {
        copies = other.copies + 1;
        moves = other.moves;
        return *this;
    }
    Counted& operator=(Counted&& other) noexcept {
        copies = other.copies;
        moves = other.moves + 1;
        return *this;
    }
    int copies = 0;
    int moves = 0;
};

// The plain return converts the value into a successful Result<T>.
template <class T>
vemmel::Result<T> succeed(T value) {
    return value;
}

// make_error's result converts into a failed Result<T> for any T, so a test can fail with whatever
// type it needs.
template <class T>
vemmel::Result<T> fail(std::string text) {
    return vemmel::make_error(std::move(text));
}

// Two assignments in a row: the first declares a const int, the second an auto from a fresh
// success. reached proves the code after them ran once, and 21 plus 21 gives 42.
TEST(TryAssign, DeclaresTheValueOfASuccessAndGoesOn) {
    int reached = 0;
    const auto twice = [&](vemmel::Result<int> given) -> vemmel::Result<int> {
        VEMMEL_TRY_ASSIGN(const int first, std::move(given));
        VEMMEL_TRY_ASSIGN(auto second, succeed(first));
        ++reached;
        return first + second;
    };
    const auto answer = twice(21);
    ASSERT_TRUE(answer.ok());
    EXPECT_EQ(*answer, 42);
    EXPECT_EQ(reached, 1);
}

// The failure's error crosses types, from Result<int> into Result<std::string> and from
// Result<std::string> into Status, and nothing after the macro runs.
TEST(TryAssign, ReturnsTheErrorOfAFailureIntoAnyResultAndStops) {
    bool reached = false;
    const auto to_text = [&]() -> vemmel::Result<std::string> {
        VEMMEL_TRY_ASSIGN(auto number, fail<int>("no number"));
        reached = true;
        return std::to_string(number);
    };
    const auto to_status = [&]() -> vemmel::Status {
        VEMMEL_TRY_ASSIGN(auto text, fail<std::string>("no text"));
        reached = !text.empty();
        return vemmel::success();
    };
    const auto text = to_text();
    const auto status = to_status();
    ASSERT_FALSE(text.ok());
    EXPECT_EQ(text.error().text, "no number");
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().text, "no text");
    EXPECT_FALSE(reached);
}

// declared must see no copies. assigned writes into an existing member, so it must show moves but
// no copies. only_movable compiles only if the macro moves, because a unique_ptr cannot be copied.
TEST(TryAssign, MovesTheValueOutWithoutCopying) {
    const auto declared = []() -> vemmel::Result<Counted> {
        VEMMEL_TRY_ASSIGN(auto value, succeed(Counted()));
        return value;
    };
    struct Holder {
        Counted value;
    };
    const auto assigned = [](Holder& holder) -> vemmel::Status {
        VEMMEL_TRY_ASSIGN(holder.value, succeed(Counted()));
        return vemmel::success();
    };
    const auto only_movable = []() -> vemmel::Result<int> {
        VEMMEL_TRY_ASSIGN(auto pointer, succeed(std::make_unique<int>(7)));
        return *pointer;
    };

    const auto value = declared();
    ASSERT_TRUE(value.ok());
    EXPECT_EQ(value->copies, 0);
    Holder holder;
    ASSERT_TRUE(assigned(holder).ok());
    EXPECT_EQ(holder.value.copies, 0);
    EXPECT_GT(holder.value.moves, 0);
    const auto pointed = only_movable();
    ASSERT_TRUE(pointed.ok());
    EXPECT_EQ(*pointed, 7);
}

// The expression holds commas in its template arguments and its braces, and the macro must still
// treat it as one expression.
TEST(TryAssign, TakesAnExpressionWithCommas) {
    const auto sum = []() -> vemmel::Result<int> {
        VEMMEL_TRY_ASSIGN(auto pair, succeed(std::pair<int, int>{2, 3}));
        return pair.first + pair.second;
    };
    const auto answer = sum();
    ASSERT_TRUE(answer.ok());
    EXPECT_EQ(*answer, 5);
}

}  // namespace
