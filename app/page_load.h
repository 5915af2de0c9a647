#pragma once

#include "vemmel/app_shell.h"
#include "vemmel/events.h"

namespace velstrand {

void on_page_load(const vemmel::WebView& web_view, const vemmel::PageLoadInfo& info);

}  // namespace velstrand
