#pragma once

#include <algorithm>
#include <functional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "vemmel/page_command.h"
#include "vemmel/plugin.h"
#include "vemmel/result.h"

namespace vemmel::detail {

// Answers the call with the value or the error text.
inline void answer_call(const PageCommandCall& call, Result<nlohmann::json> answer) {
    if (answer.ok()) {
        call.reply().answer(std::move(answer).value());
    } else {
        call.reply().answer_error(answer.error().text);
    }
}

// One page command of a plug-in: its name and the adapter that reads the
// call's arguments, runs the handler and answers the call (now or later).
template <class Owner>
struct PluginCommand {
    std::string_view name;
    void (*run)(Owner& owner, std::string_view command, PageCommandCall& call);
};

// The adapter of a handler that answers at once with a value or an error:
// a function of (owner, command, call) or a method of the owner taking
// (command, call).
template <auto Handler, class Owner>
void answered(Owner& owner, std::string_view command, PageCommandCall& call) {
    answer_call(call, std::invoke(Handler, owner, command, std::as_const(call)));
}

// The adapter of a handler that answers the call itself, now or later.
template <auto Handler, class Owner>
void answers_itself(Owner& owner, std::string_view command, PageCommandCall& call) {
    std::invoke(Handler, owner, command, call);
}

// The commands a plug-in runs, for the checks against the permission
// catalogue and the program's grants.
class CommandTableSource {
  public:
    virtual ~CommandTableSource() = default;
    virtual std::vector<std::string_view> command_names() const = 0;
};

// A plug-in whose page commands are the one table `Owner::commands()`; the
// router's call runs the entry of that name. `Base` is the plug-in class it
// extends (Plugin, or one that links it to the application).
template <class Owner, class Base = Plugin>
class TablePlugin : public Base, public CommandTableSource {
  public:
    using Base::Base;

    bool handle_command(std::string_view command, PageCommandCall& call) final {
        const auto table = Owner::commands();
        const auto found = std::find_if(table.begin(), table.end(),
                                        [&](const auto& entry) { return entry.name == command; });
        if (found == table.end()) {
            return false;
        }
        found->run(static_cast<Owner&>(*this), command, call);
        return true;
    }

    std::vector<std::string_view> command_names() const final {
        std::vector<std::string_view> names;
        for (const auto& entry : Owner::commands()) {
            names.push_back(entry.name);
        }
        return names;
    }
};

}  // namespace vemmel::detail
