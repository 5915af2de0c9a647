/*
 * Serves the positioner plug-in's "move_window" command. read_placement turns the argument
 * "position" into a WindowPlacement, then run finds the calling window and moves it. Every failure
 * along the way is answered as error text, and success as null.
 */
#include "positioner_plugin.h"

#include <array>
#include <string>

#include "ipc/arguments.h"
#include "vemmel/plugins.h"

namespace vemmel::plugins {
namespace {

// In the page script's numbering.
constexpr std::array<std::string_view, 9> placement_names = {
    "TopLeft",      "TopRight",   "BottomLeft",  "BottomRight", "TopCenter",
    "BottomCenter", "LeftCenter", "RightCenter", "Center",
};

// Builds the tail of each error message, "expected 0 to 8 or one of `TopLeft`, `TopRight`, …
// `Center`", from placement_names, so the list always follows the table.
std::string expected_placements() {
    std::string text = "expected 0 to 8 or one of";
    for (std::size_t i = 0; i < placement_names.size(); ++i) {
        text += (i == 0 ? " `" : ", `") + std::string(placement_names[i]) + "`";
    }
    return text;
}

}  // namespace

Result<WindowPlacement> read_placement(std::string_view command, const PageCommandCall& call) {
    const detail::ArgumentReader arguments(command, call);
    auto value = arguments.optional_value("position");
    if (!value.ok()) {
        return value.error();
    }
    // A null value is reported as the missing required key.
    if (value->is_null()) {
        return arguments.invalid(
            "position", "command " + std::string(command) + " missing required key position");
    }
    // A JSON integer is held as unsigned or signed, so each kind is bounds-checked in its own
    // type. For example, 9 fails the unsigned test and −1 fails the signed one, and neither
    // reaches the cast.
    if (value->is_number_integer()) {
        const bool in_range = value->is_number_unsigned()
                                  ? value->get<std::uint64_t>() < placement_names.size()
                                  : value->get<std::int64_t>() >= 0 &&
                                        value->get<std::int64_t>() <
                                            static_cast<std::int64_t>(placement_names.size());
        if (in_range) {
            // The index is cast straight to WindowPlacement, here and for names below, so the
            // order of placement_names is what ties numbers and names to placements.
            return static_cast<WindowPlacement>(value->get<std::int64_t>());
        }
        return arguments.invalid(
            "position", "invalid value: integer `" + value->dump() + "`, " + expected_placements());
    }
    if (value->is_string()) {
        const auto& name = value->get_ref<const std::string&>();
        // Names match exactly, case included: "center" is refused with "unknown variant `center`".
        for (std::size_t i = 0; i < placement_names.size(); ++i) {
            if (placement_names[i] == name) {
                return static_cast<WindowPlacement>(i);
            }
        }
        return arguments.invalid("position",
                                 "unknown variant `" + name + "`, " + expected_placements());
    }
    // Anything else, such as a float or an object, is answered as a type error.
    return arguments.type_error("position", *value, "an integer or a string");
}

std::span<const detail::PluginCommand<PositionerPlugin>> PositionerPlugin::commands() {
    static constexpr detail::PluginCommand<PositionerPlugin> table[] = {
        {"move_window", detail::answers_itself<&PositionerPlugin::run>},
    };
    return table;
}

// The placement is read before the window is looked up, so a bad argument is reported even when
// the window is gone.
void PositionerPlugin::run(std::string_view command, PageCommandCall& call) {
    auto placement = read_placement(command, call);
    if (!placement.ok()) {
        call.reply().answer_error(placement.error().text);
        return;
    }
    const auto window = calling_window(call);
    if (!window.ok()) {
        call.reply().answer_error(window.error().text);
        return;
    }
    if (auto moved = move_window(*window, *placement); !moved.ok()) {
        call.reply().answer_error(moved.error().text);
        return;
    }
    call.reply().answer(nullptr);
}

std::unique_ptr<Plugin> positioner() {
    return std::make_unique<PositionerPlugin>();
}

}  // namespace vemmel::plugins
