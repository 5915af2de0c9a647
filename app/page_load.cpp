#include "page_load.h"

namespace velstrand {

void on_page_load(const vemmel::WebView& web_view, const vemmel::PageLoadInfo& info) {
    (void)web_view;
    (void)info;
}

}  // namespace velstrand
