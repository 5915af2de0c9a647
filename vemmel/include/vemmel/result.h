#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

namespace vemmel {

namespace detail {
// Asking a successful result for its error is a caller's bug; every result
// type fails on it the same way instead of reading an empty value.
[[noreturn]] inline void error_of_success() {
    throw std::logic_error("error() called on a successful result");
}
}  // namespace detail

// An error as a value: the text is what a caller shows or passes on.
struct Error {
    std::string text;
};

template <class T>
class [[nodiscard]] Result {
  public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const Error& error() const {
        if (ok()) {
            detail::error_of_success();
        }
        return std::get<1>(state_);
    }

    std::optional<T> to_optional() && {
        if (!ok()) {
            return std::nullopt;
        }
        return std::move(*this).value();
    }

  private:
    std::variant<T, Error> state_;
};

template <>
class [[nodiscard]] Result<void> {
  public:
    Result() = default;
    Result(Error error) : error_(std::move(error)) {}

    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }
    const Error& error() const {
        if (ok()) {
            detail::error_of_success();
        }
        return *error_;
    }

  private:
    std::optional<Error> error_;
};

using Status = Result<void>;

inline Status success() {
    return {};
}
inline Error make_error(std::string text) {
    return Error{std::move(text)};
}

}  // namespace vemmel

// Returns the error of a failed result from the enclosing function.
#define VEMMEL_TRY(expression)                  \
    do {                                        \
        auto vemmel_try_result_ = (expression); \
        if (!vemmel_try_result_.ok()) {         \
            return vemmel_try_result_.error();  \
        }                                       \
    } while (false)

// Declares or assigns `target` from the value of a successful result, moved
// out of it; returns the error of a failed result from the enclosing function.
//     VEMMEL_TRY_ASSIGN(auto path, arguments.string("path"));
//     VEMMEL_TRY_ASSIGN(request.title, arguments.optional_string("title"));
#define VEMMEL_TRY_ASSIGN(target, ...) \
    VEMMEL_TRY_ASSIGN_(VEMMEL_TRY_CONCAT_(vemmel_try_assign_, __LINE__), target, __VA_ARGS__)

#define VEMMEL_TRY_CONCAT_(a, b) VEMMEL_TRY_CONCAT_INNER_(a, b)
#define VEMMEL_TRY_CONCAT_INNER_(a, b) a##b
#define VEMMEL_TRY_ASSIGN_(result, target, ...) \
    auto result = (__VA_ARGS__);                \
    if (!result.ok()) {                         \
        return result.error();                  \
    }                                           \
    target = std::move(result).value()
