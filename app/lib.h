#pragma once

#include "vemmel/app_shell.h"
#include "vemmel/builder.h"
#include "vemmel/context.h"
#include "vemmel/events.h"
#include "vemmel/page_command.h"

namespace velstrand {

// Assembles the shell and hands the process to its event loop. Returns only
// if the shell's start reports success, which does not happen while it runs.
void run();

// The builder as `run` leaves it: plug-ins and handlers, in their order.
vemmel::Builder make_builder();
// The compiled-in context, built in its field order.
vemmel::ShellContext make_context();

// Stateless entries the shell holds.
vemmel::Status setup_shim(vemmel::AppShell& app);
void window_event_shim(const vemmel::WebWindow& window, vemmel::WindowEvent& event);
void page_load_shim(const vemmel::WebView& web_view, const vemmel::PageLoadInfo& info);
bool command_shim(const vemmel::PageCommandCall& call);

// The program's page-command dispatcher: answers true when it has handled
// (and answered) the call.
bool dispatch_page_command(vemmel::PageCommandCall call);

}  // namespace velstrand
