#include <charconv>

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
