// The GTK backend in-process on a private Xvfb: the native web view's mute,
// its drawing where GL is software, starting processes, the tray icon on a
// tray that starts later, and the dialogs: their icons, and page dialogs that
// follow their window.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "gtk/gtk_backend.h"
#include "xembed_tray.h"

namespace vemmel::gtk {
namespace {

// A display of its own for the whole suite.
class XServer {
  public:
    // Xvfb's -displayfd makes the server write the display number it picked, followed by a
    // newline, to the given descriptor. If pipe, fork or exec fails, display_ stays empty and
    // every test skips.
    XServer() {
        int fds[2];
        if (pipe(fds) != 0) {
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            // The server's chatter about displays in use is no test output.
            freopen("/dev/null", "w", stderr);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            // _exit keeps the forked copy from running the test process's exit handlers. This line
            // is reached only when exec fails, and 127 is the shell's status for a command that
            // was not found.
            _exit(127);
        }
        // The parent closes its write end, so read returns end of file if the server exits without
        // writing a number.
        close(fds[1]);
        std::string number;
        char c = 0;
        // The number is read byte by byte up to the newline; for example, "99\n" gives the display
        // ":99".
        while (read(fds[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        close(fds[0]);
        if (!number.empty()) {
            display_ = ":" + number;
        }
    }
    ~XServer() {
        if (pid_ > 0) {
            // SIGTERM followed by waitpid stops the server and reaps it, so no process outlives
            // the suite.
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& display() const { return display_; }

  private:
    pid_t pid_ = -1;
    std::string display_;
};

class GtkBackendOnXvfb : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // One server serves the whole suite through this static pointer. The environment is
        // changed only when a display was obtained, and a later SetUp skips each test otherwise.
        server_ = new XServer();
        if (!server_->display().empty()) {
            setenv("DISPLAY", server_->display().c_str(), 1);
            // NO_AT_BRIDGE keeps GTK from connecting to the accessibility bus. The WebKit variable
            // lets the engine start its web processes without its sandbox.
            setenv("NO_AT_BRIDGE", "1", 1);
            setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", 1);
            // No session bus: no StatusNotifier watcher can be reached.
            setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/velstrand-test-bus", 1);
        }
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        if (server_->display().empty()) {
            GTEST_SKIP() << "Xvfb is not available";
        }
    }

    // Runs `body` inside the backend's loop, then ends the loop.
    void in_loop(const std::function<void()>& body) {
        backend.run_loop([&] {
            // A failed ASSERT inside body only returns from body, so request_exit still runs and
            // the loop still ends.
            body();
            backend.request_exit(0);
        });
    }

    // Turns the loop until `done`, for at most `limit`; `between` runs at
    // each turn.
    static void spin_until(
        const std::function<bool()>& done,
        std::chrono::milliseconds limit = std::chrono::seconds(10),
        const std::function<void()>& between = [] {}) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            // The loop is turned without blocking, so `between` and the deadline are checked about
            // every 5 ms even when no event is pending. With a `done` that always returns false,
            // this is simply a fixed wait of `limit`.
            g_main_context_iteration(nullptr, FALSE);
            between();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    static WebKitWebView* web_view_of_first_window() {
        // The list holds no references to the windows, so only the list itself is freed.
        GList* toplevels = gtk_window_list_toplevels();
        WebKitWebView* found = nullptr;
        for (GList* entry = toplevels; entry != nullptr && found == nullptr; entry = entry->next) {
            GtkWidget* child = gtk_bin_get_child(GTK_BIN(entry->data));
            if (child != nullptr && WEBKIT_IS_WEB_VIEW(child)) {
                found = WEBKIT_WEB_VIEW(child);
            }
        }
        g_list_free(toplevels);
        return found;
    }

    static WindowDefinition blank_window() {
        WindowDefinition definition;
        definition.label = "main";
        definition.url = WindowUrl::from_text("about:blank");
        // The window is hidden and shows about:blank, so a test gets a web view without any page
        // to load. Tests that need it mapped set visible themselves.
        definition.visible = false;
        return definition;
    }

    static XServer* server_;
    GtkBackend backend;
};

XServer* GtkBackendOnXvfb::server_ = nullptr;

TEST_F(GtkBackendOnXvfb, MutesAndUnmutesThePageThroughTheEnginesOwnProperty) {
    in_loop([&] {
        auto window = backend.create_window(blank_window(), WebViewSetup{});
        ASSERT_TRUE(window.ok()) << window.error().text;
        WebKitWebView* web_view = web_view_of_first_window();
        ASSERT_NE(web_view, nullptr);
        // Each state is set through the backend's page audio and then read back from the engine's
        // own is-muted property, so both muting and unmuting are checked.
        for (const bool muted : {true, false}) {
            const auto status = backend.with_webview(*window, [&](NativeWebView& native) {
                auto audio = native.page_audio();
                ASSERT_TRUE(audio.ok()) << audio.error().text;
                EXPECT_TRUE((*audio)->set_muted(muted).ok());
            });
            EXPECT_TRUE(status.ok());
            EXPECT_EQ(webkit_web_view_get_is_muted(web_view) != FALSE, muted);
        }
        // An id 100 past the created window names no window here, so with_webview fails without
        // running its callback.
        EXPECT_FALSE(backend.with_webview(*window + 100, [](NativeWebView&) {}).ok());
    });
}

TEST_F(GtkBackendOnXvfb, DrawsOnTheProcessorWhereGlIsSoftware) {
    // Mesa told to render in software, whatever devices the machine has.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    unsetenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING");
    in_loop([&] {
        auto window = backend.create_window(blank_window(), WebViewSetup{});
        ASSERT_TRUE(window.ok()) << window.error().text;
        WebKitWebView* web_view = web_view_of_first_window();
        ASSERT_NE(web_view, nullptr);
#if WEBKIT_CHECK_VERSION(2, 46, 0)
        EXPECT_FALSE(webkit_settings_get_enable_2d_canvas_acceleration(
            webkit_web_view_get_settings(web_view)));
#endif
    });
    // This is read after the loop, so it shows that the backend set the variable in this process
    // when it created the window.
    const char* processor_rendering = std::getenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING");
    EXPECT_STREQ(processor_rendering, "1");
    // Both variables are cleared so later tests start without them.
    unsetenv("LIBGL_ALWAYS_SOFTWARE");
    unsetenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING");
}

TEST_F(GtkBackendOnXvfb, StartsAProgramFromPathWithItsArgumentVerbatimAndReapsIt) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("velstrand-process-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const auto log = folder / "arguments";
    const auto marker = folder / "marker";
    {
        std::ofstream script(folder / "record-address");
        // The script records its argument count and its first argument, separated by "|", so that
        // two arguments or a split argument would show up in the log.
        script << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << log.string() << "'\n";
    }
    // Setting owner_all makes the script executable, and prepending its folder to PATH lets
    // start_process find it by name alone.
    std::filesystem::permissions(folder / "record-address", std::filesystem::perms::owner_all);
    const std::string path = folder.string() + ":" + std::getenv("PATH");
    setenv("PATH", path.c_str(), 1);
    // Text a shell would act on stays one plain argument.
    const std::string argument = "https://h.example/?a=1&b=$(touch " + marker.string() + ");c d";

    in_loop([&] {
        auto child = backend.start_process("record-address", {argument});
        ASSERT_TRUE(child.ok()) << child.error().text;
        const auto proc = "/proc/" + std::to_string(child->pid);
        // GLib reaps the child on the loop: its process entry goes away.
        spin_until([&] { return !std::filesystem::exists(proc); });
        EXPECT_FALSE(std::filesystem::exists(proc)) << "the child was not reaped";

        // A name found nowhere on PATH makes start_process fail instead of succeeding.
        EXPECT_FALSE(backend.start_process("velstrand-no-such-program", {"x"}).ok());
    });
    std::ifstream recorded(log);
    std::stringstream text;
    text << recorded.rdbuf();
    // "1|" plus the exact text shows one argument passed verbatim. The missing marker shows that
    // the command substitution was never run.
    EXPECT_EQ(text.str(), "1|" + argument);
    EXPECT_FALSE(std::filesystem::exists(marker));
    std::filesystem::remove_all(folder);
}

TrayIconData tray_icon_data() {
    TrayIconData description;
    description.id = "tray";
    description.tooltip = "Velstrand";
    // The image's 4096 bytes are 32 × 32 pixels at four bytes each, all set to 0x80.
    description.icon = Image{32, 32, std::vector<std::uint8_t>(4096, 0x80)};
    MenuData menu;
    menu.id = 1;
    menu.items = {{"quit", "退出", MenuItemKind::Plain, true, false, std::nullopt}};
    description.menu = menu;
    description.show_menu_on_left_click = false;
    return description;
}

TEST_F(GtkBackendOnXvfb, WithoutABusTheIconWaitsForAnXEmbedTrayThatStartsLater) {
    in_loop([&] {
        ASSERT_TRUE(backend.create_tray_icon(tray_icon_data()).ok());
        // For 300 ms neither a bus nor a tray exists, so the icon must not be reported as shown.
        spin_until([] { return false; }, std::chrono::milliseconds(300));
        EXPECT_FALSE(*backend.is_tray_icon_shown("tray"));

        // The tray takes the tray selection on the same display. serve() runs at each turn of the
        // loop so the tray can answer the icon's embedding requests.
        XEmbedTray tray(server_->display());
        ASSERT_TRUE(tray.owns_selection());
        spin_until([&] { return *backend.is_tray_icon_shown("tray"); }, std::chrono::seconds(10),
                   [&] { tray.serve(); });
        EXPECT_TRUE(*backend.is_tray_icon_shown("tray"));
        // The call runs on the icon once it is shown; the test checks only that this does not get
        // in the way of what follows.
        backend.set_menu_item_checked(1, "quit", true);
        // An unknown tray id gives an error rather than a false answer.
        EXPECT_FALSE(backend.is_tray_icon_shown("another").ok());
    });
}

// The shown toplevels of this type.
std::vector<GtkWindow*> shown_windows(GType type) {
    std::vector<GtkWindow*> found;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* entry = toplevels; entry != nullptr; entry = entry->next) {
        // Only mapped windows count, so a dialog that has been hidden is left out.
        if (G_TYPE_CHECK_INSTANCE_TYPE(entry->data, type) &&
            gtk_widget_get_mapped(GTK_WIDGET(entry->data))) {
            found.push_back(GTK_WINDOW(entry->data));
        }
    }
    g_list_free(toplevels);
    return found;
}

// The search walks the widget tree depth first and collects every GtkImage, including those nested
// inside containers.
void find_images(GtkWidget* widget, std::vector<GtkImage*>& images) {
    if (GTK_IS_IMAGE(widget)) {
        images.push_back(GTK_IMAGE(widget));
    }
    if (GTK_IS_CONTAINER(widget)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* child = children; child != nullptr; child = child->next) {
            find_images(GTK_WIDGET(child->data), images);
        }
        g_list_free(children);
    }
}

TEST_F(GtkBackendOnXvfb, MessageDialogsShowTheThemesIconForTheirKind) {
    const std::pair<MessageKind, std::string> cases[] = {
        {MessageKind::Info, "dialog-information"},
        {MessageKind::Warning, "dialog-warning"},
        {MessageKind::Error, "dialog-error"},
    };
    in_loop([&] {
        for (const auto& [kind, icon] : cases) {
            SCOPED_TRACE(icon);
            MessageBoxRequest request{"text", "title", kind, std::nullopt, std::nullopt};
            backend.show_message_dialog(std::nullopt, request, [](const Result<bool>&) {});
            const auto dialogs = shown_windows(GTK_TYPE_MESSAGE_DIALOG);
            // Each dialog is answered before the next one opens, so exactly one is mapped when
            // this check runs.
            ASSERT_EQ(dialogs.size(), 1u);
            std::vector<GtkImage*> images;
            find_images(GTK_WIDGET(dialogs[0]), images);
            ASSERT_EQ(images.size(), 1u);
            const gchar* name = nullptr;
            gtk_image_get_icon_name(images[0], &name, nullptr);
            EXPECT_EQ(std::string(name != nullptr ? name : ""), icon);
            EXPECT_TRUE(gtk_widget_get_mapped(GTK_WIDGET(images[0])));
            // The theme has it: no stand-in "missing image" is drawn.
            EXPECT_TRUE(gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), icon.c_str()));
            gtk_dialog_response(GTK_DIALOG(dialogs[0]), GTK_RESPONSE_OK);
        }
    });
}

TEST_F(GtkBackendOnXvfb, APagesMessageDialogHidesAndComesBackWithItsWindowStillAnswerable) {
    in_loop([&] {
        auto definition = blank_window();
        definition.visible = true;
        const auto window = *backend.create_window(definition, WebViewSetup{});
        std::vector<bool> answers;
        const MessageBoxRequest request{"m", "Velstrand", MessageKind::Info, std::nullopt,
                                        std::nullopt};
        backend.show_message_dialog(window, request,
                                    [&](Result<bool> ok) { answers.push_back(*ok); });
        ASSERT_EQ(shown_windows(GTK_TYPE_MESSAGE_DIALOG).size(), 1u);
        GtkWindow* dialog = shown_windows(GTK_TYPE_MESSAGE_DIALOG)[0];
        // A page's dialog is transient for its window, which is what lets it hide and reappear
        // with that window.
        EXPECT_NE(gtk_window_get_transient_for(dialog), nullptr);

        ASSERT_TRUE(backend.hide(window).ok());
        // Hiding the window takes its shown dialog with it.
        EXPECT_TRUE(shown_windows(GTK_TYPE_MESSAGE_DIALOG).empty());
        // One the page opens while its window is hidden waits for the window.
        backend.show_message_dialog(window, request,
                                    [&](Result<bool> ok) { answers.push_back(!*ok); });
        EXPECT_TRUE(shown_windows(GTK_TYPE_MESSAGE_DIALOG).empty());

        // Showing the window brings back both dialogs, the one hidden with it and the one that was
        // waiting, and neither has been answered yet.
        ASSERT_TRUE(backend.show(window).ok());
        const auto back = shown_windows(GTK_TYPE_MESSAGE_DIALOG);
        ASSERT_EQ(back.size(), 2u);
        EXPECT_TRUE(answers.empty());
        for (GtkWindow* shown : back) {
            gtk_dialog_response(GTK_DIALOG(shown), GTK_RESPONSE_OK);
        }
        // The first callback records the answer and the second records its negation, so {true,
        // false} means both dialogs were answered OK, each through its own callback.
        EXPECT_EQ(answers, (std::vector<bool>{true, false}));
        EXPECT_TRUE(shown_windows(GTK_TYPE_MESSAGE_DIALOG).empty());
    });
}

TEST_F(GtkBackendOnXvfb, DialogsWithoutParentHideAndComeBackTogetherAModalOneStillWaiting) {
    in_loop([&] {
        auto definition = blank_window();
        definition.visible = true;
        const auto window = *backend.create_window(definition, WebViewSetup{});
        const MessageBoxRequest request{"m", "Velstrand", MessageKind::Info, std::nullopt,
                                        std::nullopt};
        // This non-modal dialog is one; the dialog from run_message_dialog below is the second,
        // and the posted callbacks run while that modal dialog waits.
        backend.show_message_dialog(std::nullopt, request, [](const Result<bool>&) {});
        std::vector<std::size_t> shown;
        backend.post([&] {
            const auto count = [] { return shown_windows(GTK_TYPE_MESSAGE_DIALOG).size(); };
            shown.push_back(count());
            // A window's own hiding leaves them be.
            ASSERT_TRUE(backend.hide(window).ok());
            ASSERT_TRUE(backend.show(window).ok());
            shown.push_back(count());
            ASSERT_TRUE(backend.hide_parentless_dialogs().ok());
            // The counts go as follows: 2 with both parentless dialogs up; 2 again, because hiding
            // the window leaves them; 0 after hide_parentless_dialogs.
            shown.push_back(count());
            // Hidden, the modal one waits through later turns of the loop.
            backend.post([&, count] {
                // One shown meanwhile is not among those hidden.
                backend.show_message_dialog(std::nullopt, request, [](const Result<bool>&) {});
                ASSERT_TRUE(backend.hide(window).ok());
                ASSERT_TRUE(backend.show_hidden_parentless_dialogs().ok());
                // The two hidden dialogs come back next to the one shown meanwhile, making 3.
                // Hiding the window first shows that bringing them back does not depend on it.
                shown.push_back(count());
                // Only the modal dialog gets OK, which is what makes run_message_dialog return
                // true; the others are cancelled so that none stays open.
                for (GtkWindow* dialog : shown_windows(GTK_TYPE_MESSAGE_DIALOG)) {
                    gtk_dialog_response(GTK_DIALOG(dialog), gtk_window_get_modal(dialog)
                                                                ? GTK_RESPONSE_OK
                                                                : GTK_RESPONSE_CANCEL);
                }
            });
        });
        EXPECT_TRUE(backend.run_message_dialog(request));
        EXPECT_EQ(shown, (std::vector<std::size_t>{2, 2, 0, 3}));
    });
}

TEST_F(GtkBackendOnXvfb, ADialogThatGoesWithoutAnAnswerGivesItsWaiterAnErrorInsteadOfNone) {
    using Done = std::function<void(Status)>;
    struct Case {
        std::string name;
        bool over_a_window;
        // Destroys the dialog itself; otherwise its window goes.
        bool destroy_the_dialog;
        std::function<void(GtkBackend&, std::optional<WindowId>, Done)> show;
        std::string error;
    };
    const MessageBoxRequest message{"m", "Velstrand", MessageKind::Info, std::nullopt,
                                    std::nullopt};
    const auto show_message = [&](GtkBackend& on, std::optional<WindowId> window,
                                  const Done& done) {
        on.show_message_dialog(window, message, [done](const Result<bool>& ok) {
            // The callbacks turn each Result into a Status, so a failed result reaches the waiter
            // as an error carrying the same text.
            done(ok.ok() ? success() : Status(ok.error()));
        });
    };
    const auto show_file_chooser = [](GtkBackend& on, std::optional<WindowId> window,
                                      const Done& done) {
        on.show_file_dialog(*window, FileDialogRequest{},
                            [done](const Result<FileDialogAnswer>& chosen) {
                                done(chosen.ok() ? success() : Status(chosen.error()));
                            });
    };
    const std::string unanswered = "the dialog was closed without an answer";
    const Case cases[] = {
        {"a message dialog of its own, destroyed", false, true, show_message, unanswered},
        {"a page's message dialog, destroyed", true, true, show_message, unanswered},
        {"a page's message dialog, with its window", true, false, show_message, unanswered},
        {"a page's file chooser, with its window", true, false, show_file_chooser,
         "the file dialog was closed without an answer"},
    };
    in_loop([&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            std::optional<WindowId> window;
            if (c.over_a_window) {
                auto definition = blank_window();
                definition.visible = true;
                window = *backend.create_window(definition, WebViewSetup{});
            }
            // A thread blocks on the answer, as a background task does on a
            // dialog it asked for.
            std::promise<Status> answer;
            bool given = false;
            std::optional<Status> waited;
            std::thread waiter(
                [&waited, answered = answer.get_future()]() mutable { waited = answered.get(); });
            c.show(backend, window, [&](Status status) {
                given = true;
                answer.set_value(std::move(status));
            });

            // In the cases that destroy the dialog, exactly one message dialog is expected to be
            // mapped, and it is destroyed directly rather than answered.
            if (c.destroy_the_dialog) {
                const auto shown = shown_windows(GTK_TYPE_MESSAGE_DIALOG);
                EXPECT_EQ(shown.size(), 1u);
                for (GtkWindow* dialog : shown) {
                    gtk_widget_destroy(GTK_WIDGET(dialog));
                }
            } else {
                // Destroying the window is expected to take its dialog with it and fail the
                // dialog's pending answer.
                EXPECT_TRUE(backend.destroy_window(*window).ok());
            }
            // Never answered, the waiter would wait for ever; it is let go
            // here so that the test can tell.
            if (!given) {
                answer.set_value(make_error("no answer"));
            }
            // The thread is joined before the next case, because it refers to `waited` and its
            // future refers to `answer`, both of which go away at the end of this iteration.
            waiter.join();
            ASSERT_TRUE(waited.has_value());
            ASSERT_FALSE(waited->ok());
            // The error text tells the two kinds apart: message dialogs and file choosers each
            // report their own text for going unanswered.
            EXPECT_EQ(waited->error().text, c.error);
        }
    });
}

TEST_F(GtkBackendOnXvfb, APagesFileChooserHidesAndComesBackWithItsWindowInTheSameState) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("velstrand-chooser-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // The file must exist so the open dialog can select it through default_path.
    std::ofstream(folder / "chosen.txt") << "x";
    struct Case {
        FileDialogRequest::Mode mode;
        std::string default_name;
        // A name typed in a save dialog, before it is hidden.
        std::optional<std::string> typed;
        std::string answer;
    };
    const Case cases[] = {
        {FileDialogRequest::Mode::Save, "save.txt", "typed.txt", "typed.txt"},
        {FileDialogRequest::Mode::Open, "chosen.txt", std::nullopt, "chosen.txt"},
    };
    in_loop([&] {
        auto definition = blank_window();
        definition.visible = true;
        const auto window = *backend.create_window(definition, WebViewSetup{});
        for (const auto& c : cases) {
            SCOPED_TRACE(c.answer);
            FileDialogRequest request;
            request.mode = c.mode;
            request.default_path = (folder / c.default_name).string();
            std::optional<Result<FileDialogAnswer>> answer;
            backend.show_file_dialog(window, request, [&](Result<FileDialogAnswer> chosen) {
                answer = std::move(chosen);
            });
            ASSERT_EQ(shown_windows(GTK_TYPE_FILE_CHOOSER_DIALOG).size(), 1u);
            auto* chooser = GTK_FILE_CHOOSER(shown_windows(GTK_TYPE_FILE_CHOOSER_DIALOG)[0]);
            if (c.typed) {
                gtk_file_chooser_set_current_name(chooser, c.typed->c_str());
            }
            // The folder has loaded, as it would have by the time a user acts.
            spin_until([] { return false; }, std::chrono::milliseconds(500));

            ASSERT_TRUE(backend.hide(window).ok());
            // Hiding the window unmaps the chooser, but the same dialog object stays, and it is
            // shown again below.
            EXPECT_FALSE(gtk_widget_get_mapped(GTK_WIDGET(chooser)));
            spin_until([] { return false; }, std::chrono::milliseconds(200));
            ASSERT_TRUE(backend.show(window).ok());
            EXPECT_TRUE(gtk_widget_get_mapped(GTK_WIDGET(chooser)));
            spin_until([] { return false; }, std::chrono::milliseconds(500));
            // Neither hiding nor showing produces an answer, so the callback is still waiting.
            EXPECT_FALSE(answer.has_value());

            gtk_button_clicked(GTK_BUTTON(
                gtk_dialog_get_widget_for_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT)));
            spin_until([&] { return answer.has_value(); });
            ASSERT_TRUE(answer.has_value() && answer->ok());
            ASSERT_TRUE(answer->value().has_value());
            // The accepted path must match the typed name, or the preselected file, joined to the
            // folder. This shows that the chooser kept its state through being hidden.
            EXPECT_EQ(answer->value()->at(0), (folder / c.answer).string());
        }
    });
    // The folder is removed only after the loop has ended, once no chooser is still showing it.
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace vemmel::gtk
