// The engine's web view, handed to callbacks of the shell.
#include "boundary.h"
#include "compat.h"
#include "gtk_backend.h"

namespace vemmel::gtk {
namespace {

// One object is both the web view and its page audio, so page_audio hands back itself. It keeps
// the engine's pointer without taking a reference of its own.
class GtkNativeWebView : public NativeWebView, public PageAudio {
  public:
    explicit GtkNativeWebView(WebKitWebView* web_view) : web_view_(web_view) {}

    Result<PageAudio*> page_audio() override { return static_cast<PageAudio*>(this); }

    Status set_muted(bool muted) override {
        webkit_web_view_set_is_muted(web_view_, muted);
        return success();
    }

  private:
    WebKitWebView* web_view_;
};

}  // namespace

Status GtkBackend::with_webview_impl(WindowId window, const NativeWebViewCallback& callback) {
    // Made on the stack for this one call only, so the callback must not keep the web view it is
    // given after it returns.
    GtkNativeWebView web_view(known(window).web_view);
    return detail::at_boundary(
        detail::answer_waiter([](const std::string& text) -> Status { return make_error(text); }),
        "web view callback", [&]() -> Status {
            callback(web_view);
            return success();
        });
}

}  // namespace vemmel::gtk
