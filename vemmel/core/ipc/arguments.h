#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "vemmel/page_command.h"

namespace vemmel::detail {

// Reads the named arguments of one call. Every error is in the form the page
// receives: "invalid args `{key}` for command `{command}`: {reason}". For an
// optional argument, absent and null both count as not given; a required one
// must be present, and null is then a value of the wrong type.
class ArgumentReader {
  public:
    ArgumentReader(std::string_view command, const PageCommandCall& call);

    // A required argument of any type.
    Result<const nlohmann::json*> value(std::string_view key) const;
    Result<std::string> string(std::string_view key) const;
    Result<std::vector<std::string>> strings(std::string_view key) const;
    Result<std::uint32_t> u32(std::string_view key) const;
    Result<double> number(std::string_view key) const;
    Result<std::optional<std::string>> optional_string(std::string_view key) const;
    Result<std::optional<bool>> optional_bool(std::string_view key) const;
    Result<std::optional<std::int64_t>> optional_integer(std::string_view key) const;
    Result<std::optional<std::vector<std::string>>> optional_strings(std::string_view key) const;
    // The argument as it came, for readers of their own; null when absent.
    Result<nlohmann::json> optional_value(std::string_view key) const;
    // A reader of the fields of an object argument; its errors name this
    // argument. An absent or null argument reads as an empty object.
    Result<ArgumentReader> optional_object(std::string_view key) const;
    // A reader of an object inside this argument, such as an entry of its
    // list; its errors name this argument.
    Result<ArgumentReader> nested_object(std::string_view key, const nlohmann::json& value) const;

    // "command {} missing required key {}".
    Error missing(std::string_view key) const;
    // An error about this argument, for checks beyond its type.
    Error invalid(std::string_view key, std::string_view reason) const;
    // "invalid type: {what was found}, expected {expected}".
    Error type_error(std::string_view key, const nlohmann::json& found,
                     std::string_view expected) const;

  private:
    ArgumentReader(std::string command, const nlohmann::json* object, std::string outer_key);

    // The argument's value, nothing when absent or null.
    Result<const nlohmann::json*> find(std::string_view key) const;
    // The same, but a null the page gave is a value.
    Result<const nlohmann::json*> find_given(std::string_view key) const;

    std::string command_;
    const nlohmann::json* object_ = nullptr;  // null for a bytes payload
    std::string outer_key_;                   // set for the fields of an object argument
};

}  // namespace vemmel::detail
