/*
 * Connects the program to the shell. make_builder registers the plug-ins and handlers.
 * make_context assembles the configuration, the embedded pages, the product data, the icon, an
 * access authority made from the permission catalogue and the grant table, and the page scripts.
 * run starts the builder with that context. The shims only forward to the handlers in setup,
 * page_load and window_event, so the builder holds plain function entries. If run reports an
 * error, the process ends through fatal_stop with the startup failure message and that error's
 * text.
 */
#include "lib.h"

#include "config.h"
#include "embedded_pages.h"
#include "grants.h"
#include "page_load.h"
#include "setup.h"
#include "vemmel/access.h"
#include "vemmel/fatal.h"
#include "vemmel/permissions.h"
#include "vemmel/plugins.h"
#include "window_event.h"

namespace velstrand {

vemmel::Status setup_shim(vemmel::AppShell& app) {
    return setup_app(app);
}

void window_event_shim(const vemmel::WebWindow& window, vemmel::WindowEvent& event) {
    on_window_event(window, event);
}

void page_load_shim(const vemmel::WebView& web_view, const vemmel::PageLoadInfo& info) {
    on_page_load(web_view, info);
}

bool command_shim(const vemmel::PageCommandCall& call) {
    return dispatch_page_command(call);
}

// Handles only "greet": it answers with the string argument "name", or with the error text when
// that argument cannot be read, and returns true either way. Any other command returns false and
// gets no reply here.
bool dispatch_page_command(vemmel::PageCommandCall call) {
    constexpr std::string_view greet = "greet";
    if (call.command() != greet) {
        return false;
    }
    auto name = vemmel::read_string_argument(greet, "name", call);
    if (name.ok()) {
        call.reply().answer(std::string(*name));
    } else {
        call.reply().answer_error(name.error().text);
    }
    return true;
}

vemmel::Builder make_builder() {
    vemmel::Builder builder;
    builder.plugin(vemmel::plugins::notification());
    builder.plugin(vemmel::plugins::positioner());
    builder.setup(setup_shim);
    builder.plugin(vemmel::plugins::dialog());
    builder.on_window_event(window_event_shim);
    builder.on_page_load(page_load_shim);
    builder.plugin(vemmel::plugins::shell());
    // dispatch_page_command is registered directly here, not command_shim.
    builder.invoke_handler(dispatch_page_command);
    return builder;
}

vemmel::ShellContext make_context() {
    vemmel::ShellContext context;
    context.config = vemmel::expect_ok(make_shell_config());
    context.assets = vemmel::embedded_assets(embedded_pages());
    context.product = vemmel::expect_ok(make_product_info());
    context.default_window_icon = default_window_icon();
    auto catalogue = vemmel::shell_permission_catalogue();
    // make_grant_table builds its table once per process, so every context shares the same
    // compiled patterns.
    auto grants = vemmel::expect_ok(make_grant_table());
    context.authority =
        std::make_shared<vemmel::AccessAuthority>(std::move(catalogue), std::move(grants));
    context.page_scripts = {
        vemmel::plugins::dialog_page_script, vemmel::plugins::global_shortcut_page_script,
        vemmel::plugins::notification_page_script, vemmel::plugins::positioner_page_script,
        vemmel::plugins::shell_page_script};
    return context;
}

void run() {
    auto builder = make_builder();
    // run consumes the builder; a non-ok status means the shell could not start or stopped with an
    // error.
    auto status = std::move(builder).run(make_context());
    if (!status.ok()) {
        vemmel::fatal_stop(
            vemmel::FatalKind::FailedResult,
            std::string(vemmel::startup_failure_message) + ": " + status.error().text);
    }
}

}  // namespace velstrand
