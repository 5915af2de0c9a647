// The page channel in a real WebKitGTK web view under Xvfb: pages of the game
// host, a same-origin frame and a cross-origin frame call commands through
// window.__VEMMEL__.core.invoke and post the answers to the test's HTTPS
// server on loopback.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "grants.h"
#include "gtk/gtk_backend.h"
#include "lib.h"
#include "page_probe.h"
#include "vemmel/access.h"
#include "vemmel/permissions.h"

// Handed to posix_spawnp so each child inherits the current environment, including the DISPLAY and
// XDG variables that SetUpTestSuite sets before starting the server.
extern char** environ;

namespace velstrand {
namespace {

namespace fs = std::filesystem;

// Asks the shell's `command -v` whether the program resolves; exit status 0 means it was found,
// and all output is discarded.
bool on_path(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// A child process the test starts and ends; its standard output (or the
// descriptor `report_fd` names) is read through a pipe.
class Child {
  public:
    // The write end of the pipe reaches the child either as its standard output (`pipe_stdout`) or
    // as the number that replaces an "@fd" argument. The parent keeps only the read end. If the
    // pipe cannot be made, `pid_` stays -1, so `started()` is false and the destructor has nothing
    // to end.
    Child(std::vector<std::string> argv, bool pipe_stdout, bool quiet = false) {
        int fds[2];
        if (pipe(fds) != 0) {
            return;
        }
        read_fd_ = fds[0];
        // Close-on-exec keeps the read end out of the child, so only the write end is shared with
        // it.
        fcntl(read_fd_, F_SETFD, FD_CLOEXEC);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (pipe_stdout) {
            posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        }
        if (quiet) {
            // With `quiet`, the child's standard error goes to /dev/null.
            posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        }
        // For example, {"Xvfb", "-displayfd", "@fd"} with a write end of 5 becomes "-displayfd 5",
        // so Xvfb writes its display number into the pipe.
        for (auto& arg : argv) {
            if (arg == "@fd") {
                arg = std::to_string(fds[1]);
            }
        }
        std::vector<char*> args;
        for (auto& arg : argv) {
            args.push_back(arg.data());
        }
        args.push_back(nullptr);
        // posix_spawnp searches PATH for args[0]. On failure `pid_` is reset to -1 so the
        // destructor neither signals nor waits.
        if (posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        // Dropping the parent's copy of the write end lets `read_line` see end of file once the
        // child closes its own copy or exits, instead of blocking forever.
        close(fds[1]);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    // SIGTERM is followed by waitpid, so the child is reaped before the test suite moves on.
    ~Child() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (read_fd_ >= 0) {
            close(read_fd_);
        }
    }

    // One line of the child's output, without its line feed.
    std::string read_line() {
        std::string line;
        char c = 0;
        // Reads one byte at a time so nothing past the line feed is consumed and later output
        // stays in the pipe. End of file or an error before any byte yields an empty string, which
        // callers treat as failure.
        while (read(read_fd_, &c, 1) == 1 && c != '\n') {
            line += c;
        }
        return line;
    }
    bool started() const { return pid_ > 0; }

  private:
    pid_t pid_ = -1;
    int read_fd_ = -1;
};

// Suite-wide state lives in static members. SetUpTestSuite leaves `ready` false and returns at the
// first step that fails, and each test then fails in SetUp.
class PageChannel : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Only a missing Xvfb turns into a skip in SetUp; a missing openssl or python3 makes every
        // test fail on `ready` instead.
        if (!on_path("Xvfb") || !on_path("openssl") || !on_path("python3")) {
            return;
        }
        // The process id keeps concurrent runs of the suite from sharing a profile or report
        // directory.
        work = new fs::path(fs::temp_directory_path() /
                            ("vemmel-page-channel-" + std::to_string(getpid())));
        fs::create_directories(*work / "data");
        fs::create_directories(*work / "cache");

        xvfb = new Child(
            {"Xvfb", "-displayfd", "@fd", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
            false);
        // Xvfb writes the number without the colon, for example "99", which becomes DISPLAY=":99".
        // An empty line means Xvfb exited or never wrote.
        const auto display = xvfb->read_line();
        if (display.empty()) {
            return;
        }
        setenv("DISPLAY", (":" + display).c_str(), 1);
        setenv("XDG_DATA_HOME", (*work / "data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (*work / "cache").c_str(), 1);
        setenv("NO_AT_BRIDGE", "1", 1);

        const auto cert = *work / "cert.pem";
        const auto key = *work / "key.pem";
        const std::string openssl =
            "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 "
            "-subj /CN=localhost -addext subjectAltName=DNS:localhost,IP:127.0.0.1 -keyout " +
            key.string() + " -out " + cert.string() + " >/dev/null 2>&1";
        if (std::system(openssl.c_str()) != 0) {
            return;
        }
        report_path = new fs::path(*work / "report.txt");
        // The server's first line of standard output must be "PORTS <game port> <other port>". The
        // report file it is given collects one JSON line per page.
        server = new Child(
            {"python3", VELSTRAND_SOURCE_DIR "/tests/integration/https_server.py", cert.string(),
             key.string(), VELSTRAND_SOURCE_DIR "/tests/integration/pages", report_path->string()},
            true);
        // If the first word is not "PORTS", both ports keep their defaults and `ready` stays
        // false.
        std::istringstream ports(server->read_line());
        std::string word;
        ports >> word >> game_port >> other_port;
        if (word != "PORTS") {
            return;
        }
        // The whole PEM text is kept so each run can hand it to the shell as the trusted
        // certificate for localhost.
        std::ifstream pem(cert);
        certificate = new std::string(std::istreambuf_iterator<char>(pem), {});
        ready = true;
    }

    // Deleting the children ends the server and Xvfb before the work directory under them is
    // removed. Deleting a null pointer does nothing, so a partial setup is fine.
    static void TearDownTestSuite() {
        delete server;
        delete xvfb;
        if (work != nullptr) {
            std::error_code ignored;
            fs::remove_all(*work, ignored);
        }
        delete work;
        delete report_path;
        delete certificate;
    }

    void SetUp() override {
        if (!on_path("Xvfb")) {
            GTEST_SKIP() << "Xvfb is not installed";
        }
        // From here on the display, the ports and the certificate can be relied on.
        ASSERT_TRUE(ready) << "the display, the certificate or the HTTPS server did not start";
    }

    // Opens the game page in window "main" of the assembled program, with
    // grants for this server's host, and collects the reports of `count`
    // pages (or what came within the time limit).
    std::map<std::string, nlohmann::json> run_pages(std::size_t count,
                                                    std::string_view page = "game.html") {
        // The grant table is keyed by host and port, so only pages served from the game port get
        // these grants.
        const std::string game_host = "localhost:" + std::to_string(game_port);
        auto context = make_context();
        auto& window = context.config.windows.at(0);
        // The query carries the second port to the page. `.value()` assumes `external` accepts
        // this https address.
        window.url = vemmel::WindowUrl::external("https://" + game_host + "/" + std::string(page) +
                                                 "?other=" + std::to_string(other_port))
                         .value();
        window.visible = true;
        context.config.trusted_certificate = vemmel::TrustedCertificate{"localhost", *certificate};
        context.authority = std::make_shared<vemmel::AccessAuthority>(
            vemmel::shell_permission_catalogue(), make_grant_table_for(game_host).value());

        // The old report is removed so the poller counts only lines written during this run.
        std::error_code ignored;
        fs::remove(*report_path, ignored);
        auto backend = std::make_shared<vemmel::gtk::GtkBackend>();
        auto builder = make_builder();
        builder.backend(backend);
        // The setup callback only arms the 50 ms poller. The 45-second deadline bounds the run
        // when fewer than `count` pages report.
        builder.setup([backend, count](vemmel::AppShell& app) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(45);
            poll_reports(app, backend, count, deadline);
            return vemmel::success();
        });
        // If the build fails, the empty map makes the caller's count assertions fail.
        auto app = std::move(builder).build(std::move(context));
        EXPECT_TRUE(app.ok());
        if (!app.ok()) {
            return {};
        }
        (void)app->run();

        // Each line is parsed without exceptions, so text that is not JSON becomes a discarded
        // value and is skipped. A later line for the same "page" replaces an earlier one.
        std::map<std::string, nlohmann::json> reports;
        std::ifstream lines(*report_path);
        for (std::string line; std::getline(lines, line);) {
            auto json = nlohmann::json::parse(line, nullptr, false);
            if (json.is_object() && json.contains("page")) {
                reports[json["page"].get<std::string>()] = json;
            }
        }
        return reports;
    }

    // Owned by the GLib timer and freed by its destroy notifier when the source is removed.
    struct Poll {
        vemmel::AppShell app;
        std::shared_ptr<vemmel::gtk::GtkBackend> backend;
        std::size_t count;
        std::chrono::steady_clock::time_point deadline;
    };

    // Ends the run by closing window "main" once the reports are in.
    static void poll_reports(vemmel::AppShell app, std::shared_ptr<vemmel::gtk::GtkBackend> backend,
                             std::size_t count, std::chrono::steady_clock::time_point deadline) {
        // Every 50 ms this counts report lines, not distinct pages, and keeps polling while there
        // are fewer than `count` and the deadline has not passed. Then it destroys window "main",
        // which ends `app->run()`. If that window no longer exists, nothing is closed.
        g_timeout_add_full(
            G_PRIORITY_DEFAULT, 50,
            [](gpointer data) -> gboolean {
                auto& poll = *static_cast<Poll*>(data);
                std::size_t lines = 0;
                std::ifstream report(*report_path);
                for (std::string line; std::getline(report, line);) {
                    ++lines;
                }
                if (lines < poll.count && std::chrono::steady_clock::now() < poll.deadline) {
                    return G_SOURCE_CONTINUE;
                }
                if (auto window = poll.app.get_window("main")) {
                    (void)poll.backend->destroy_window(window->id());
                }
                return G_SOURCE_REMOVE;
            },
            new Poll{std::move(app), std::move(backend), count, deadline},
            [](gpointer data) { delete static_cast<Poll*>(data); });
    }

    static inline Child* xvfb = nullptr;
    static inline Child* server = nullptr;
    static inline fs::path* work = nullptr;
    static inline fs::path* report_path = nullptr;
    static inline std::string* certificate = nullptr;
    static inline int game_port = 0;
    static inline int other_port = 0;
    static inline bool ready = false;
};

// These match the two shapes a page reports for each call: {"ok": value} on success, {"error":
// text} on refusal.
nlohmann::json ok(nlohmann::json value) {
    return {{"ok", std::move(value)}};
}
nlohmann::json error(std::string text) {
    return {{"error", std::move(text)}};
}

TEST_F(PageChannel, AnswersTheGamePageAndRefusesACrossOriginFrameTheGameHostsGrants) {
    // Three reports are expected: the top page, the same-origin frame and the cross-origin frame.
    auto reports = run_pages(3);
    ASSERT_EQ(reports.count("top"), 1u) << "the game page did not report";
    const auto& top = reports["top"];
    EXPECT_EQ(top["core"], "function");
    EXPECT_EQ(top["mainWorldHandler"], "undefined");
    EXPECT_EQ(top["greet"], ok("世界"));
    EXPECT_EQ(top["greetEmpty"], ok(""));
    // Each argument error carries this fixed prefix followed by the specific reason.
    const std::string prefix = "invalid args `name` for command `greet`: ";
    EXPECT_EQ(top["greetNumber"],
              error(prefix + "invalid type: integer `5`, expected a borrowed string"));
    EXPECT_EQ(top["greetMissing"], error(prefix + "command greet missing required key name"));
    EXPECT_EQ(top["greetBytes"],
              error(prefix + "command greet expected a value for key name but the IPC call used "
                             "a bytes payload"));
    // Granted and passed on: the registered dialog plug-in takes no commands yet.
    EXPECT_EQ(top["message"],
              error("invalid args `message` for command `message`: invalid type: integer `5`, "
                    "expected a string"));
    EXPECT_EQ(top["setSize"], error("Command plugin:window|set_size not allowed by ACL"));
    EXPECT_EQ(top["notFound"], error("Command Greet not found"));
    EXPECT_EQ(top["emptyName"], error("Command  not found"));
    // Only the presence of an error is checked here, not its text.
    EXPECT_TRUE(top["cyclic"].contains("error")) << top["cyclic"];
    // The expected report is the text "999999:" followed by this object serialized as JSON.
    const nlohmann::json forged = {{"error", "malformed page command: not JSON text in UTF-8"}};
    EXPECT_EQ(top["forged"], "999999:" + forged.dump());

    ASSERT_EQ(reports.count("same-origin-frame"), 1u) << "the same-origin frame did not report";
    const auto& same = reports["same-origin-frame"];
    EXPECT_EQ(same["greet"], ok("世界"));
    EXPECT_EQ(same["message"],
              error("invalid args `message` for command `message`: invalid type: integer `5`, "
                    "expected a string"));

    ASSERT_EQ(reports.count("cross-origin-frame"), 1u) << "the cross-origin frame did not report";
    const auto& frame = reports["cross-origin-frame"];
    // The cross-origin frame cannot reach the top window and still has the channel, but `message`
    // is refused by the ACL there while the same call passes on the game host's own pages.
    EXPECT_EQ(frame["topReachable"], false);
    EXPECT_EQ(frame["mainWorldHandler"], "undefined");
    EXPECT_EQ(frame["greet"], ok("世界"));
    EXPECT_EQ(frame["message"], error("Command plugin:dialog|message not allowed by ACL"));
}

TEST_F(PageChannel, BuiltinPluginsAnswerAndCallAPageCallbackWithTheShellsPayload) {
    // Only the builtins page reports, so one line ends the poll.
    auto reports = run_pages(1, "builtins.html");
    ASSERT_EQ(reports.count("builtins"), 1u) << "the page did not report";
    const auto& page = reports["builtins"];
    EXPECT_EQ(page["title"], ok("Velstrand"));
    EXPECT_EQ(page["version"], ok("1.2.5"));
    EXPECT_GT(page["innerSize"]["ok"]["width"].get<int>(), 0) << page["innerSize"];
    ASSERT_TRUE(page["monitors"]["ok"].is_array()) << page["monitors"];
    ASSERT_EQ(page["monitors"]["ok"].size(), 1u);
    // The single monitor has the size of the Xvfb screen, 1280x1024.
    EXPECT_EQ(page["monitors"]["ok"][0]["size"],
              nlohmann::json({{"width", 1280}, {"height", 1024}}));
    EXPECT_GT(page["webviewSize"]["ok"]["height"].get<int>(), 0) << page["webviewSize"];
    EXPECT_EQ(page["setSize"], error("Command plugin:window|set_size not allowed by ACL"));
    EXPECT_EQ(page["imageNew"], error("Command new not found"));
    EXPECT_EQ(page["badTitle"],
              error("invalid args `title` for command `set_title`: invalid type: integer `5`, "
                    "expected a string"));
    ASSERT_TRUE(page["listen"].contains("ok")) << page["listen"];
    EXPECT_EQ(page["emit"], ok(nullptr));
    // The payload mixes a quote, `throw`, U+2028 and "</script>". The callback must receive it
    // unchanged as data.
    const nlohmann::json payload = {{"text", "\"); throw 1; (\"\u2028</script>世界"}};
    // The event's id must equal the id that `listen` returned.
    EXPECT_EQ(
        page["event"],
        nlohmann::json({{"event", "ping"}, {"id", page["listen"]["ok"]}, {"payload", payload}}));
    // Expected: nothing left in `kept`, the removed listener never called, and a normal command
    // still answering after the forged call.
    EXPECT_EQ(page["kept"], nullptr);
    EXPECT_EQ(page["removedCalled"], false);
    EXPECT_EQ(page["afterForged"], ok("Velstrand"));
}

// Calls commands from the loaded page as its own scripts would.
constexpr std::string_view origin_probe = R"js(
if (document.readyState !== "complete") {
  await new Promise((resolve) => window.addEventListener("load", resolve, { once: true }));
}
async function call(name, args) {
  try {
    return { ok: await window.__VEMMEL__.core.invoke(name, args) };
  } catch (error) {
    return { error: error };
  }
}
return JSON.stringify({
  address: location.href,
  greet: await call("greet", { name: "世界" }),
  image: await call("plugin:image|new", {}),
  setSize: await call("plugin:window|set_size", {}),
});
)js";

// The same grants, keyed to the game port, are installed in both cases. Only the loaded page's
// origin decides whether `plugin:image|new` passes the ACL.
TEST_F(PageChannel, TreatsTheLocalOriginAsLocalAndARemotePageOfAnotherHostAsRemote) {
    const std::string game_host = "localhost:" + std::to_string(game_port);
    const std::string other_page =
        "https://localhost:" + std::to_string(other_port) + "/plain.html";
    const std::string set_size_refused = "Command plugin:window|set_size not allowed by ACL";
    struct Case {
        std::string page;
        std::string address;
        nlohmann::json image;
    };
    // The other-port page is the same host on a different port, so the game-port grants do not
    // cover it.
    const Case cases[] = {
        // The local grants let the command through to the image plug-in,
        // which takes none of its commands.
        {"index.html", "vemmel://localhost/index.html", error("Command new not found")},
        {other_page, other_page, error("Command plugin:image|new not allowed by ACL")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        auto context = make_context();
        auto& window = context.config.windows.at(0);
        // A bare file name like "index.html" opens on the local origin; the full https address
        // opens remotely.
        window.url = vemmel::WindowUrl::from_text(c.page);
        window.visible = true;
        context.config.trusted_certificate = vemmel::TrustedCertificate{"localhost", *certificate};
        context.authority = std::make_shared<vemmel::AccessAuthority>(
            vemmel::shell_permission_catalogue(), make_grant_table_for(game_host).value());
        auto builder = make_builder();
        // A setup step that does nothing, so the shell starts without extra work before the probe
        // runs.
        builder.setup([](vemmel::AppShell&) { return vemmel::success(); });

        const auto text = testing::probe_page(std::move(builder), std::move(context), origin_probe);
        ASSERT_TRUE(text.ok()) << text.error().text;
        const auto found = nlohmann::json::parse(*text);
        EXPECT_EQ(found["address"], c.address);
        EXPECT_EQ(found["greet"], ok("世界"));
        EXPECT_EQ(found["image"], c.image);
        EXPECT_EQ(found["setSize"], error(set_size_refused));
    }
}

}  // namespace
}  // namespace velstrand
