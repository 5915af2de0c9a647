#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "vemmel/page_command.h"
#include "vemmel/result.h"

// Typed readers of a page command's named arguments. Every error has the
// page-facing form "invalid args `key` for command `command`: reason".
namespace vemmel::detail {

// How a JSON value is named in a type error ("integer `5`", "map", ...).
std::string json_kind(const nlohmann::json& value);

Error invalid_argument(std::string_view command, std::string_view key, std::string_view reason);

// The argument's JSON value; an error when it is missing or the call carries
// a byte body.
Result<const nlohmann::json*> read_json_argument(std::string_view command, std::string_view key,
                                                 const PageCommandCall& call);
// The same, but a missing or null argument answers nullptr.
Result<const nlohmann::json*> read_optional_json_argument(std::string_view command,
                                                          std::string_view key,
                                                          const PageCommandCall& call);

Result<std::string> read_text_argument(std::string_view command, std::string_view key,
                                       const PageCommandCall& call);
Result<std::optional<std::string>> read_optional_text_argument(std::string_view command,
                                                               std::string_view key,
                                                               const PageCommandCall& call);
Result<std::vector<std::string>> read_text_list_argument(std::string_view command,
                                                         std::string_view key,
                                                         const PageCommandCall& call);
Result<std::uint32_t> read_u32_argument(std::string_view command, std::string_view key,
                                        const PageCommandCall& call);
Result<double> read_number_argument(std::string_view command, std::string_view key,
                                    const PageCommandCall& call);

// Checks an already read value.
Result<std::string> text_value(std::string_view command, std::string_view key,
                               const nlohmann::json& value);
Result<std::uint32_t> u32_value(std::string_view command, std::string_view key,
                                const nlohmann::json& value);

}  // namespace vemmel::detail
