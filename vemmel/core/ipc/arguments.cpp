#include <charconv>

#include "arguments.h"

#include "vemmel/page_command.h"

namespace vemmel {
namespace {

std::string float_text(double value) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc{}) {
        return "NaN";
    }
    return std::string(buffer, end);
}

// How a JSON value is named in a type error.
std::string kind_of(const nlohmann::json& value) {
    using Type = nlohmann::json::value_t;
    switch (value.type()) {
        case Type::null:
        case Type::discarded:
            return "unit value";
        case Type::boolean:
            return value.get<bool>() ? "boolean `true`" : "boolean `false`";
        case Type::number_integer:
            return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
        case Type::number_unsigned:
            return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
        case Type::number_float:
            return "floating point `" + float_text(value.get<double>()) + "`";
        case Type::string:
            return "string";
        case Type::array:
        case Type::binary:
            return "sequence";
        case Type::object:
            return "map";
    }
    return "unit value";
}

}  // namespace

Result<std::string_view> read_string_argument(std::string_view command, std::string_view key,
                                              const PageCommandCall& call) {
    auto invalid = [&](const std::string& reason) {
        return make_error("invalid args `" + std::string(key) + "` for command `" +
                          std::string(command) + "`: " + reason);
    };
    const auto* json = std::get_if<nlohmann::json>(&call.arguments());
    if (json == nullptr) {
        return invalid("command " + std::string(command) + " expected a value for key " +
                       std::string(key) + " but the IPC call used a bytes payload");
    }
    const auto missing =
        "command " + std::string(command) + " missing required key " + std::string(key);
    if (!json->is_object()) {
        return invalid(missing);
    }
    const auto found = json->find(key);
    if (found == json->end()) {
        return invalid(missing);
    }
    if (!found->is_string()) {
        return invalid("invalid type: " + kind_of(*found) + ", expected a borrowed string");
    }
    return std::string_view(found->get_ref<const std::string&>());
}

}  // namespace vemmel

// --- typed readers -----------------------------------------------------------

namespace vemmel::detail {

std::string json_kind(const nlohmann::json& value) {
    return kind_of(value);
}

Error invalid_argument(std::string_view command, std::string_view key, std::string_view reason) {
    return make_error("invalid args `" + std::string(key) + "` for command `" +
                      std::string(command) + "`: " + std::string(reason));
}

namespace {

// The call's arguments as a JSON value, or the byte-body error.
Result<const nlohmann::json*> json_arguments(std::string_view command, std::string_view key,
                                             const PageCommandCall& call) {
    const auto* json = std::get_if<nlohmann::json>(&call.arguments());
    if (json == nullptr) {
        return invalid_argument(command, key,
                                "command " + std::string(command) + " expected a value for key " +
                                    std::string(key) + " but the IPC call used a bytes payload");
    }
    return json;
}

}  // namespace

Result<const nlohmann::json*> read_json_argument(std::string_view command, std::string_view key,
                                                 const PageCommandCall& call) {
    auto json = json_arguments(command, key, call);
    if (!json.ok()) {
        return json.error();
    }
    if ((*json)->is_object()) {
        if (const auto found = (*json)->find(key); found != (*json)->end()) {
            return &*found;
        }
    }
    return invalid_argument(
        command, key,
        "command " + std::string(command) + " missing required key " + std::string(key));
}

Result<const nlohmann::json*> read_optional_json_argument(std::string_view command,
                                                          std::string_view key,
                                                          const PageCommandCall& call) {
    auto json = json_arguments(command, key, call);
    if (!json.ok()) {
        return json.error();
    }
    if ((*json)->is_object()) {
        if (const auto found = (*json)->find(key); found != (*json)->end() && !found->is_null()) {
            return &*found;
        }
    }
    return static_cast<const nlohmann::json*>(nullptr);
}

Result<std::string> text_value(std::string_view command, std::string_view key,
                               const nlohmann::json& value) {
    if (!value.is_string()) {
        return invalid_argument(command, key,
                                "invalid type: " + kind_of(value) + ", expected a string");
    }
    return value.get<std::string>();
}

Result<std::uint32_t> u32_value(std::string_view command, std::string_view key,
                                const nlohmann::json& value) {
    if (value.is_number_unsigned() && value.get<std::uint64_t>() <= UINT32_MAX) {
        return static_cast<std::uint32_t>(value.get<std::uint64_t>());
    }
    if (value.is_number_integer()) {
        return invalid_argument(command, key,
                                "invalid value: " + kind_of(value) + ", expected u32");
    }
    return invalid_argument(command, key, "invalid type: " + kind_of(value) + ", expected u32");
}

Result<std::string> read_text_argument(std::string_view command, std::string_view key,
                                       const PageCommandCall& call) {
    auto value = read_json_argument(command, key, call);
    if (!value.ok()) {
        return value.error();
    }
    return text_value(command, key, **value);
}

Result<std::optional<std::string>> read_optional_text_argument(std::string_view command,
                                                               std::string_view key,
                                                               const PageCommandCall& call) {
    auto value = read_optional_json_argument(command, key, call);
    if (!value.ok()) {
        return value.error();
    }
    if (*value == nullptr) {
        return std::optional<std::string>();
    }
    auto text = text_value(command, key, **value);
    if (!text.ok()) {
        return text.error();
    }
    return std::optional<std::string>(std::move(text).value());
}

Result<std::vector<std::string>> read_text_list_argument(std::string_view command,
                                                         std::string_view key,
                                                         const PageCommandCall& call) {
    auto value = read_json_argument(command, key, call);
    if (!value.ok()) {
        return value.error();
    }
    if (!(*value)->is_array()) {
        return invalid_argument(command, key,
                                "invalid type: " + kind_of(**value) + ", expected a sequence");
    }
    std::vector<std::string> texts;
    for (const auto& item : **value) {
        auto text = text_value(command, key, item);
        if (!text.ok()) {
            return text.error();
        }
        texts.push_back(std::move(text).value());
    }
    return texts;
}

Result<std::uint32_t> read_u32_argument(std::string_view command, std::string_view key,
                                        const PageCommandCall& call) {
    auto value = read_json_argument(command, key, call);
    if (!value.ok()) {
        return value.error();
    }
    return u32_value(command, key, **value);
}

Result<double> read_number_argument(std::string_view command, std::string_view key,
                                    const PageCommandCall& call) {
    auto value = read_json_argument(command, key, call);
    if (!value.ok()) {
        return value.error();
    }
    if (!(*value)->is_number()) {
        return invalid_argument(command, key,
                                "invalid type: " + kind_of(**value) + ", expected f64");
    }
    return (*value)->get<double>();
}

}  // namespace vemmel::detail
