/*
 * Turns the text a page's bridge sends into a command name and either a JSON argument value or a
 * byte body. It rejects text that is too large, too deeply nested, not a JSON object, or without a
 * string cmd. The cheap size and depth checks run before parsing, so the parser never sees such
 * text.
 */
#include "page_request.h"

namespace vemmel::detail {
namespace {

Error malformed(std::string_view why) {
    return make_error("malformed page command: " + std::string(why));
}

// The deepest nesting of arrays and objects, counted before parsing so that
// no later walk over the value can run out of stack.
std::size_t nesting_depth(std::string_view text) {
    std::size_t depth = 0;
    std::size_t deepest = 0;
    bool in_string = false;
    bool escaped = false;
    // Brackets inside string literals are skipped by tracking quotes and backslash escapes, and an
    // unmatched closer never takes depth below zero. For example, [{"a":"]"}] gives 2.
    for (const char c : text) {
        if (in_string) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

}  // namespace

Result<PageRequest> parse_page_request(std::string_view text) {
    if (text.size() > max_page_request_bytes) {
        return malformed("larger than " + std::to_string(max_page_request_bytes) + " bytes");
    }
    if (nesting_depth(text) > max_page_request_depth) {
        return malformed("nested deeper than " + std::to_string(max_page_request_depth));
    }
    // With exceptions off, invalid text yields a discarded value instead of throwing.
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded()) {
        return malformed("not JSON text in UTF-8");
    }
    if (!json.is_object()) {
        return malformed("not a JSON object");
    }
    const auto cmd = json.find("cmd");
    if (cmd == json.end() || !cmd->is_string()) {
        return malformed("no command name");
    }
    PageRequest request;
    request.command = cmd->get<std::string>();
    const auto bytes = json.find("bytes");
    // When bytes is present, any args key is ignored.
    if (bytes != json.end()) {
        if (!bytes->is_array()) {
            return malformed("a bytes body that is not a list of bytes");
        }
        std::vector<std::uint8_t> body;
        body.reserve(bytes->size());
        for (const auto& byte : *bytes) {
            // Only unsigned integers from 0 to 255 pass; 256, -1, 1.5 or a string reject the whole
            // request.
            if (!byte.is_number_unsigned() || byte.get<std::uint64_t>() > 255) {
                return malformed("a bytes body that is not a list of bytes");
            }
            body.push_back(static_cast<std::uint8_t>(byte.get<std::uint64_t>()));
        }
        request.arguments = std::move(body);
        return request;
    }
    const auto args = json.find("args");
    // A missing args reads as an empty object; an args of any type, null included, is kept as
    // given.
    request.arguments =
        args == json.end() ? nlohmann::json::object() : nlohmann::json(std::move(*args));
    return request;
}

}  // namespace vemmel::detail
