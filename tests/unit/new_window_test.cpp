// The web engine's requests for new windows, on the in-memory platform: each
// goes the way of the shell script's link click, as the frame that announced
// it just before, through the program's grants and the shell opener's
// address check.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "access/calling_origin.h"
#include "ipc/new_window.h"
#include "program_fixture.h"

namespace velstrand {
namespace {

using vemmel::testing::MemoryBackend;
using vemmel::testing::StartedProcess;
using Frame = MemoryBackend::Frame;
using Opened = std::vector<StartedProcess>;

// Each test starts with the main window at the game's login page, the page whose announcements the
// cases send.
class NewWindows : public velstrand::testing::ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        main().url = login;
    }
    // Builds the expected record of processes, one xdg-open with a single address argument per
    // page opened, in order.
    static Opened opened_with(const std::vector<std::string>& addresses) {
        Opened opened;
        for (const auto& address : addresses) {
            opened.push_back(StartedProcess{"xdg-open", {address}});
        }
        return opened;
    }

    const std::string login = game_address("/vost/client/login.php");
    // The query holds "&" and "$(id)", so an opened entry equal to it shows that the address
    // reached xdg-open as one unchanged argument.
    const std::string news = "https://www.example.org/news?id=1&x=$(id)";
};

TEST_F(NewWindows, OpenOnlyWhatTheAnnouncingFrameMayOpenAndTheAddressCheckPasses) {
    // advert has a foreign origin. sandboxed sits on the game host but has the opaque origin
    // "null". same_origin and srcdoc carry the login page's serialised origin, so they count as
    // the page itself.
    const Frame advert{"https://ads.example/banner.html", "https://ads.example"};
    const Frame sandboxed{game_address("/vost/frame.html"), "null"};
    const Frame same_origin{game_address("/vost/frame.html"),
                            vemmel::detail::serialised_origin(login)};
    const Frame srcdoc{"about:srcdoc", vemmel::detail::serialised_origin(login)};
    const std::string pay = game_address("/vost/pay.php");
    // method defaults to GET, and an empty error_line means nothing may be written to stderr.
    struct Case {
        const char* what;
        std::function<void(MemoryBackend&)> before;  // the engine's request
        std::string request;
        bool form;
        std::vector<std::string> opened;
        std::string method = "GET";
        std::string error_line{};
    };
    // An announcement lets through only the next request of the same kind from the same window:
    // same address, same form flag, and a frame of the page's origin. mailto addresses pass the
    // address check and file addresses do not. Any address or form-flag mismatch opens nothing.
    const Case cases[] = {
        {"the page",
         [&](MemoryBackend& b) { b.announce_new_window("main", news); },
         news,
         false,
         {news}},
        {"the page, a mail address",
         [](MemoryBackend& b) { b.announce_new_window("main", "mailto:help@example.org"); },
         "mailto:help@example.org",
         false,
         {"mailto:help@example.org"}},
        {"a frame of the page's origin",
         [&](MemoryBackend& b) { b.announce_new_window("main", news, false, same_origin); },
         news,
         false,
         {news}},
        {"a srcdoc frame",
         [&](MemoryBackend& b) { b.announce_new_window("main", news, false, srcdoc); },
         news,
         false,
         {news}},
        {"a local file",
         [](MemoryBackend& b) { b.announce_new_window("main", "file:///etc/passwd"); },
         "file:///etc/passwd",
         false,
         {}},
        {"nobody", [](MemoryBackend&) {}, news, false, {}},
        {"a frame of another origin",
         [&](MemoryBackend& b) { b.announce_new_window("main", news, false, advert); },
         news,
         false,
         {}},
        {"a sandboxed frame of the game host",
         [&](MemoryBackend& b) { b.announce_new_window("main", news, false, sandboxed); },
         news,
         false,
         {}},
        {"the page, for another address",
         [&](MemoryBackend& b) { b.announce_new_window("main", news + "&more"); },
         news,
         false,
         {}},
        {"the page's form, with its query",
         [&](MemoryBackend& b) { b.announce_new_window("main", pay + "?item=3", true); },
         pay + "?item=3",
         true,
         {pay + "?item=3"}},
        {"the page's form, for a query of another's choosing",
         [&](MemoryBackend& b) { b.announce_new_window("main", pay + "?item=3", true); },
         pay + "?item=4",
         true,
         {}},
        {"the page's form, for a link",
         [&](MemoryBackend& b) { b.announce_new_window("main", pay, true); },
         pay,
         false,
         {}},
        {"the page's link, for a form",
         [&](MemoryBackend& b) { b.announce_new_window("main", pay); },
         pay,
         true,
         {}},
        {"the page's link that found its frame",
         [&](MemoryBackend& b) {
             // The link was followed inside its frame, so the later request for a new window finds
             // no announcement left to match.
             b.announce_new_window("main", news);
             b.navigate_frame("main");
         },
         news,
         false,
         {}},
        {"the page's form that found its frame",
         [&](MemoryBackend& b) {
             b.announce_new_window("main", pay + "?item=3", true);
             b.navigate_frame("main", true);
         },
         pay + "?item=3",
         true,
         {}},
        {"the page's word, before an unannounced request of its kind",
         [&](MemoryBackend& b) {
             // The unannounced request of the same kind comes first and uses up the announcement,
             // so the following request for news opens nothing.
             b.announce_new_window("main", news);
             b.request_new_window("main", news + "&other");
         },
         news,
         false,
         {}},
        {"the page's form, whose submission comes after a link's decision",
         [&](MemoryBackend& b) {
             // The link's navigation consumes only the link's announcement, so the form's
             // announcement is still there for its submission.
             b.announce_new_window("main", pay + "?item=3", true);
             b.announce_new_window("main", news);
             b.navigate_frame("main");
         },
         pay + "?item=3",
         true,
         {pay + "?item=3"}},
        {"the page's form sent with POST",
         [&](MemoryBackend& b) { b.announce_new_window("main", pay, true); },
         pay,
         true,
         {},
         "POST",
         "not opened in the default browser: " + pay +
             " (the form sends it with POST, the browser would get a GET without the form's "
             "data)\n"},
        {"the document before this one",
         [&](MemoryBackend& b) {
             // A page load starting in the main window discards announcements from the document
             // before it.
             b.announce_new_window("main", news);
             b.deliver_page_load("main", login, vemmel::PageLoadInfo::Phase::Started);
         },
         news,
         false,
         {}},
        {"the latest word of the page, over an older one of an advert",
         [&](MemoryBackend& b) {
             // For each kind, only the latest announcement counts: here the page's own word, so
             // news opens.
             b.announce_new_window("main", news, false, advert);
             b.announce_new_window("main", news);
         },
         news,
         false,
         {news}},
        {"the latest word of an advert, over an older one of the page",
         [&](MemoryBackend& b) {
             // The advert's later announcement replaces the page's, so nothing opens.
             b.announce_new_window("main", news);
             b.announce_new_window("main", news, false, advert);
         },
         news,
         false,
         {}},
    };
    // SetUp runs again for each case, giving a fresh backend with the window back at login. Stderr
    // is captured only around the request itself.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        c.before(*backend);
        ::testing::internal::CaptureStderr();
        backend->request_new_window("main", c.request, c.form, c.method);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.error_line);
        EXPECT_EQ(backend->started_processes(), opened_with(c.opened));
    }
}

// One announcement opens one window; the second identical request finds nothing to match.
TEST_F(NewWindows, TakeEachAnnouncementOnceAndKeepOnlyTheLatestOnes) {
    backend->announce_new_window("main", news);
    backend->request_new_window("main", news);
    backend->request_new_window("main", news);
    EXPECT_EQ(backend->started_processes(), opened_with({news}));

    // Announces kept_per_window + 1 distinct addresses, n = 0 through kept_per_window, so the
    // oldest (n=0) is dropped while n=1 is still kept.
    const auto words = [&] {
        SetUp();
        for (std::size_t n = 0; n <= vemmel::detail::NewWindowIntents::kept_per_window; ++n) {
            backend->announce_new_window("main", news + "&n=" + std::to_string(n));
        }
    };
    words();
    backend->request_new_window("main", news + "&n=0");
    EXPECT_EQ(backend->started_processes(), Opened{});
    words();
    backend->request_new_window("main", news + "&n=1");
    EXPECT_EQ(backend->started_processes(), opened_with({news + "&n=1"}));
}

}  // namespace
}  // namespace velstrand
