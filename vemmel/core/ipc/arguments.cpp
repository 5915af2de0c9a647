/*
 * Reads named arguments of a page command call from its JSON payload. Every failure becomes an
 * error of one form: invalid args `key` for command `command`: reason. ArgumentReader holds the
 * command name and a pointer to the argument object; required readers go through value() and
 * optional ones through find(), where a JSON null counts as absent. Nested readers keep the
 * outermost key, so errors inside an inner map name the argument the page passed.
 */
#include <charconv>
#include <limits>

#include "arguments.h"

#include "vemmel/page_command.h"

namespace vemmel {
namespace {

// Produces the shortest text that reads back as the same double; 64 chars holds any double, and
// "NaN" is returned only when to_chars reports an error.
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
    // For example, 5 reads as integer `5` and 1.5 as floating point `1.5`, while null and
    // discarded values are both called unit value.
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

// Returns a view into the call's JSON string, which stays valid only while the call's arguments
// live. A non-object payload counts as a missing key, and a null value is a type error.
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

// ArgumentReader: the plug-ins' named arguments of any type.
namespace vemmel::detail {
namespace {

// Used by optional_object when the key is absent, so the returned reader sees an object with no
// keys; being static, it outlives every reader.
const nlohmann::json empty_object = nlohmann::json::object();

const nlohmann::json* json_arguments(const PageCommandCall& call) {
    return std::get_if<nlohmann::json>(&call.arguments());
}

}  // namespace

// object_ is null for a bytes payload; otherwise it points into the call's arguments, so the
// reader must not outlive the call.
ArgumentReader::ArgumentReader(std::string_view command, const PageCommandCall& call)
    : command_(command), object_(json_arguments(call)) {}

ArgumentReader::ArgumentReader(std::string command, const nlohmann::json* object,
                               std::string outer_key)
    : command_(std::move(command)), object_(object), outer_key_(std::move(outer_key)) {}

// Names the outer key when one is set, so an error on "x" inside "options" reads invalid args
// `options`.
Error ArgumentReader::invalid(std::string_view key, std::string_view reason) const {
    const std::string_view named = outer_key_.empty() ? key : std::string_view(outer_key_);
    return make_error("invalid args `" + std::string(named) + "` for command `" + command_ +
                      "`: " + std::string(reason));
}

Error ArgumentReader::type_error(std::string_view key, const nlohmann::json& found,
                                 std::string_view expected) const {
    return invalid(key, "invalid type: " + kind_of(found) + ", expected " + std::string(expected));
}

// Has three outcomes: an error only for a bytes payload; a null pointer when the key is absent or
// the arguments are not an object; otherwise the value, JSON null included.
Result<const nlohmann::json*> ArgumentReader::find_given(std::string_view key) const {
    if (object_ == nullptr) {
        return invalid(key, "command " + command_ + " expected a value for key " +
                                std::string(key) + " but the IPC call used a bytes payload");
    }
    // Arguments that are no object name no key at all.
    if (!object_->is_object()) {
        return static_cast<const nlohmann::json*>(nullptr);
    }
    const auto found = object_->find(key);
    if (found == object_->end()) {
        return static_cast<const nlohmann::json*>(nullptr);
    }
    return &*found;
}

// Optional readers treat an explicit null like an absent key. Required readers use find_given, so
// there a null is reported as the wrong type, not as missing.
Result<const nlohmann::json*> ArgumentReader::find(std::string_view key) const {
    auto found = find_given(key);
    if (found.ok() && *found != nullptr && (*found)->is_null()) {
        return static_cast<const nlohmann::json*>(nullptr);
    }
    return found;
}

Error ArgumentReader::missing(std::string_view key) const {
    return invalid(key, "command " + command_ + " missing required key " + std::string(key));
}

Result<const nlohmann::json*> ArgumentReader::value(std::string_view key) const {
    VEMMEL_TRY_ASSIGN(const nlohmann::json* found, find_given(key));
    if (found == nullptr) {
        return missing(key);
    }
    return found;
}

Result<std::string> ArgumentReader::string(std::string_view key) const {
    VEMMEL_TRY_ASSIGN(const nlohmann::json* found, value(key));
    if (!found->is_string()) {
        return type_error(key, *found, "a string");
    }
    return found->get<std::string>();
}

// Null is refused here because optional_strings would treat it as absent. The array and item
// checks are reused from optional_strings, whose result then always holds a value.
Result<std::vector<std::string>> ArgumentReader::strings(std::string_view key) const {
    VEMMEL_TRY_ASSIGN(const nlohmann::json* found, value(key));
    if (found->is_null()) {
        return type_error(key, *found, "a sequence");
    }
    VEMMEL_TRY_ASSIGN(auto texts, optional_strings(key));
    return std::move(texts).value();
}

Result<std::uint32_t> ArgumentReader::u32(std::string_view key) const {
    VEMMEL_TRY_ASSIGN(const nlohmann::json* found, value(key));
    const auto& number = *found;
    // Accepts only integers from 0 to 4294967295. A negative number, or 4294967296 (which nlohmann
    // also reports as an integer), gets an invalid value error; floats, strings and null get a
    // type error.
    if (number.is_number_unsigned() && number.get<std::uint64_t>() <= UINT32_MAX) {
        return static_cast<std::uint32_t>(number.get<std::uint64_t>());
    }
    if (number.is_number_integer()) {
        return invalid(key, "invalid value: " + kind_of(number) + ", expected u32");
    }
    return type_error(key, number, "u32");
}

Result<double> ArgumentReader::number(std::string_view key) const {
    VEMMEL_TRY_ASSIGN(const nlohmann::json* found, value(key));
    if (!found->is_number()) {
        return type_error(key, *found, "f64");
    }
    return found->get<double>();
}

Result<std::optional<std::string>> ArgumentReader::optional_string(std::string_view key) const {
    VEMMEL_TRY_ASSIGN(const nlohmann::json* found, find(key));
    if (found == nullptr) {
        return std::optional<std::string>{};
    }
    if (!found->is_string()) {
        return type_error(key, *found, "a string");
    }
    return std::optional<std::string>(found->get<std::string>());
}

Result<std::optional<bool>> ArgumentReader::optional_bool(std::string_view key) const {
    VEMMEL_TRY_ASSIGN(const nlohmann::json* found, find(key));
    if (found == nullptr) {
        return std::optional<bool>{};
    }
    if (!found->is_boolean()) {
        return type_error(key, *found, "a boolean");
    }
    return std::optional<bool>(found->get<bool>());
}

// is_number_integer is also true for unsigned values, so the extra test rejects those above the
// int64 maximum; for example, 9223372036854775808 is a type error, not a wrapped negative.
Result<std::optional<std::int64_t>> ArgumentReader::optional_integer(std::string_view key) const {
    VEMMEL_TRY_ASSIGN(const nlohmann::json* found, find(key));
    if (found == nullptr) {
        return std::optional<std::int64_t>{};
    }
    const auto& value = *found;
    if (value.is_number_integer() &&
        (value.is_number_unsigned()
             ? value.get<std::uint64_t>() <=
                   static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
             : true)) {
        return std::optional<std::int64_t>(value.get<std::int64_t>());
    }
    return type_error(key, value, "an integer");
}

Result<std::optional<std::vector<std::string>>> ArgumentReader::optional_strings(
    std::string_view key) const {
    VEMMEL_TRY_ASSIGN(const nlohmann::json* found, find(key));
    if (found == nullptr) {
        return std::optional<std::vector<std::string>>{};
    }
    if (!found->is_array()) {
        return type_error(key, *found, "a sequence");
    }
    std::vector<std::string> texts;
    // The first non-string item fails the whole read, and the error names that item's kind, not
    // the array's.
    for (const auto& item : *found) {
        if (!item.is_string()) {
            return type_error(key, item, "a string");
        }
        texts.push_back(item.get<std::string>());
    }
    return std::optional<std::vector<std::string>>(std::move(texts));
}

// Absent and null both come back as a default-constructed json, which is null.
Result<nlohmann::json> ArgumentReader::optional_value(std::string_view key) const {
    VEMMEL_TRY_ASSIGN(const nlohmann::json* found, find(key));
    return found == nullptr ? nlohmann::json() : *found;
}

// An absent or null key yields a reader over the empty object, so callers need not branch; a
// present non-map is a type error.
Result<ArgumentReader> ArgumentReader::optional_object(std::string_view key) const {
    VEMMEL_TRY_ASSIGN(const nlohmann::json* found, find(key));
    const nlohmann::json* object = found == nullptr ? &empty_object : found;
    if (!object->is_object()) {
        return type_error(key, *object, "a map");
    }
    return ArgumentReader(command_, object, outer_key_.empty() ? std::string(key) : outer_key_);
}

// For a value the caller already holds, such as an array item. The reader points at that value,
// which must outlive the reader.
Result<ArgumentReader> ArgumentReader::nested_object(std::string_view key,
                                                     const nlohmann::json& value) const {
    if (!value.is_object()) {
        return type_error(key, value, "a map");
    }
    return ArgumentReader(command_, &value, outer_key_.empty() ? std::string(key) : outer_key_);
}

}  // namespace vemmel::detail
