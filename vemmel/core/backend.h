#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "assets/local_pages.h"
#include "platform/dialogs.h"
#include "platform/event_loop.h"
#include "platform/hot_keys.h"
#include "platform/processes.h"
#include "platform/runtime.h"
#include "platform/tray.h"
#include "platform/windows.h"
#include "vemmel/events.h"
#include "vemmel/menu.h"
#include "vemmel/page_command.h"
#include "vemmel/result.h"
#include "vemmel/tray.h"

namespace vemmel {

// Where a message from a web view comes from, as the platform tells it.
struct PageSender {
    std::string page_address;  // the address the web view reports
    // The frame that sent it, when the platform can tell it apart from the
    // top document: its own address and serialised origin.
    std::optional<std::string> frame_address;
    std::optional<std::string> frame_origin;
    // The sending document's token, as its bridge reports it.
    std::string document;
};

// A page command as the platform receives it from a web view.
struct IncomingPageMessage {
    std::string request;  // the page bridge's request text, unparsed
    PageSender sender;
};

// The web engine's request for a new window (window.open, a link or form
// aimed at a window that does not exist), which names no frame. The platform
// opens no window for it.
struct NewWindowRequest {
    std::string address;
    bool form = false;  // a form's submission, whose query is the form's data
    // "POST" for a form that sends its data as a body.
    std::string method = "GET";
};

// The engine's decision on a navigation that found its frame: a link, form
// or window.open whose target named a frame of the page, or the page's own.
struct FrameNavigation {
    bool form = false;  // a form's submission
};

// A frame's word, through the shell's bridge, that it is about to make such a
// request: it is what tells whose request the engine's is.
struct NewWindowIntent {
    std::string address;  // for a form, the address it submits to, query included
    bool form = false;
    PageSender sender;
};

// Calls from the platform into the shell's core. All of them arrive on the
// event-loop thread, one at a time, in the order the platform received what
// they report. While a modal dialog runs its own loop they wait, and come
// after the handler that opened the dialog has returned.
class BackendEvents {
  public:
    virtual ~BackendEvents() = default;

    // Windows and web views.
    // Every event of every window; a close request may come back vetoed.
    virtual void on_window_event(WindowId window, WindowEvent& event) = 0;
    // Each time a web view starts loading content and when its navigation
    // has completed, with the view's address at that moment.
    virtual void on_page_load(WindowId window, const PageLoadInfo& info) = 0;
    // A request of the local origin, by its full address. An error is
    // answered to the page as a failed load.
    virtual Result<LocalResponse> serve_local_page(std::string_view address) = 0;

    // Page commands.
    // A page command from the window's web view. `reply` takes the answer,
    // once, from any thread; the platform brings it back to the page.
    virtual void on_page_message(WindowId window, IncomingPageMessage message,
                                 PageAnswerSender reply) = 0;
    // A frame of the window's page is about to ask for a new window; the
    // engine's request comes after it.
    virtual void on_new_window_intent(WindowId window, NewWindowIntent intent) = 0;
    // The engine asks for a new window, which the platform has refused.
    virtual void on_new_window_request(WindowId window, const NewWindowRequest& request) = 0;
    // The engine decides on a navigation inside the window's page.
    virtual void on_frame_navigation(WindowId window, const FrameNavigation& navigation) = 0;

    // Tray.
    // The user chose an item of a menu shown with a tray icon.
    virtual void on_menu_item_activated(MenuId menu, std::string_view item) = 0;
    // A pointer event on a tray icon; `event.id` names the icon.
    virtual void on_tray_pointer_event(const TrayPointerEvent& event) = 0;
};

// Everything native the shell drives, one interface per concern; each says
// on which thread it is called and calls back. The GTK backend is the real
// platform; the in-memory one records operations for tests.
class Backend : public EventLoopBackend,
                public WindowBackend,
                public DialogBackend,
                public TrayBackend,
                public HotKeyBackend,
                public ProcessBackend,
                public RuntimeBackend {
  public:
    void set_events(BackendEvents* events) { events_ = events; }

    // Dialogs that belong to a window. For a window that is gone no dialog
    // shows: a message dialog answers false (nobody is left to ask), a file
    // dialog "window not found"; the answer still comes on a later turn of
    // the loop, as every answer does.
    //
    // Shows a message dialog without waiting; true means OK was chosen. A
    // dialog that goes without an answer (destroyed, say) answers an error.
    void show_message_dialog(std::optional<WindowId> parent, const MessageBoxRequest& request,
                             std::function<void(Result<bool>)> on_answer) {
        if (parent && !has_window_impl(*parent)) {
            post([on_answer = std::move(on_answer)] { on_answer(false); });
            return;
        }
        show_message_dialog_impl(parent, request, std::move(on_answer));
    }
    // Shows a file dialog over the window without waiting; `on_answer` gets
    // the chosen paths (nothing when cancelled), or an error when the dialog
    // goes without an answer.
    void show_file_dialog(WindowId parent, const FileDialogRequest& request,
                          std::function<void(Result<FileDialogAnswer>)> on_answer) {
        if (!has_window_impl(parent)) {
            post([on_answer = std::move(on_answer)] { on_answer(make_error("window not found")); });
            return;
        }
        show_file_dialog_impl(parent, request, std::move(on_answer));
    }

  protected:
    BackendEvents* events() const { return events_; }

  private:
    BackendEvents* events_ = nullptr;
};

}  // namespace vemmel
