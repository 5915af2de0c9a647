#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend.h"
#include "ipc/command_table.h"
#include "plugins/shared/linked_plugin.h"
#include "vemmel/page_callback.h"
#include "vemmel/plugin.h"

namespace vemmel::plugins {

// The built-in plug-in "event": pages listen for named events with a
// callback, and pages and the shell emit them. A listener names a target
// (a window label) or none; an event emitted to everyone reaches every
// listener, one emitted to a window reaches the listeners without a target
// and those whose target is that window.
class EventPlugin : public detail::TablePlugin<EventPlugin, LinkedPlugin> {
  public:
    using TablePlugin::TablePlugin;

    std::string_view name() const override { return "event"; }
    static std::span<const detail::PluginCommand<EventPlugin>> commands();

    // Emits from the shell; `target` nothing means every listener.
    void emit(std::string_view event, const nlohmann::json& payload,
              const std::optional<std::string>& target);
    // A window's page is replaced or closed: its listeners are gone.
    void on_page_gone(std::uint64_t window) override;

    std::size_t listener_count() const;

  private:
    struct Listener {
        std::uint32_t id;
        std::string event;
        std::optional<std::string> target;
        WindowId window;
        PageCallback handler;
    };

    Result<nlohmann::json> listen(std::string_view command, const PageCommandCall& call);
    Result<nlohmann::json> unlisten(std::string_view command, const PageCommandCall& call);
    Result<nlohmann::json> emit_to_all(std::string_view command, const PageCommandCall& call);
    Result<nlohmann::json> emit_to_target(std::string_view command, const PageCommandCall& call);
    Result<nlohmann::json> emit_command(std::string_view command, const PageCommandCall& call,
                                        bool with_target);

    mutable std::mutex mutex_;
    std::vector<Listener> listeners_;
    std::uint32_t next_id_ = 1;
};

// Whether a page may use the text as an event name: letters, digits and
// "-", "/", ":", "_", at least one of them.
bool is_valid_event_name(std::string_view name);

}  // namespace vemmel::plugins
