// The embedded pages in the real web engine: a window opened on the local
// origin under a private X server.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "lib.h"
#include "page_probe.h"
#include "xvfb_server.h"

namespace velstrand {
namespace {

// Collects what goes wrong in the page before the test looks at it.
constexpr std::string_view error_recorder = R"js(
window.recordedErrors = [];
window.recordedConsoleErrors = [];
window.addEventListener("error", (e) => window.recordedErrors.push(String(e.message || e.target.src || e.target.href)), true);
window.addEventListener("unhandledrejection", (e) => window.recordedErrors.push(String(e.reason)));
const consoleError = console.error.bind(console);
console.error = (...args) => {
  window.recordedConsoleErrors.push(args.map(String).join(" "));
  consoleError(...args);
};
)js";

// Runs in the loaded page; its result is the JSON the test reads.
constexpr std::string_view probe = R"js(
// The engine may report the load finished before deferred scripts ran.
if (document.readyState !== "complete") {
  await new Promise((resolve) => window.addEventListener("load", resolve, { once: true }));
}
const submit = new Event("submit", { cancelable: true });
document.querySelector("#greet-form")?.dispatchEvent(submit);
const types = {};
for (const path of ["/", "/index.html", "/styles.css", "/main.js", "/assets/vemmel.svg",
                    "/assets/javascript.svg", "/styles"]) {
  const response = await fetch(path);
  types[path] = { status: response.status, type: response.headers.get("content-type") };
}
await new Promise((resolve) => setTimeout(resolve, 50));
const input = document.querySelector("#greet-input");
return JSON.stringify({
  address: location.href,
  title: document.title,
  sheets: document.styleSheets.length,
  rules: document.styleSheets.length > 0 ? document.styleSheets[0].cssRules.length : -1,
  lineHeight: getComputedStyle(document.documentElement).lineHeight,
  inputMargin: input ? getComputedStyle(input).marginRight : null,
  submitHandled: submit.defaultPrevented,
  errors: window.recordedErrors,
  consoleErrors: window.recordedConsoleErrors,
  types,
});
)js";

class LocalPagesInTheWebEngine : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        xvfb_ = testing::XvfbServer::start().release();
        if (xvfb_ == nullptr) {
            return;
        }
        setenv("DISPLAY", xvfb_->display().c_str(), 1);
        // The page needs no accessibility bus, and none is started for it.
        setenv("NO_AT_BRIDGE", "1", 1);
        profile_ = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                             ("velstrand-pages-" + std::to_string(getpid())));
        setenv("XDG_DATA_HOME", (*profile_ / "data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (*profile_ / "cache").c_str(), 1);
    }

    static void TearDownTestSuite() {
        delete xvfb_;
        xvfb_ = nullptr;
        if (profile_ != nullptr) {
            std::error_code ignored;
            std::filesystem::remove_all(*profile_, ignored);
            delete profile_;
            profile_ = nullptr;
        }
    }

    void SetUp() override {
        if (xvfb_ == nullptr) {
            GTEST_SKIP() << "Xvfb is not available";
        }
    }

    // Opens the index page in a window of the shell and answers the probe's
    // findings once the page has finished loading.
    static nlohmann::json open_index_and_probe() {
        auto context = make_context();
        auto& window = context.config.windows.at(0);
        window.url = vemmel::WindowUrl::from_text("index.html");
        window.visible = true;
        window.theme.reset();
        context.page_scripts = {error_recorder};

        const auto text = testing::probe_page(vemmel::Builder{}, std::move(context), probe);
        EXPECT_TRUE(text.ok()) << (text.ok() ? "" : text.error().text);
        return text.ok() ? nlohmann::json::parse(*text) : nlohmann::json{};
    }

    static testing::XvfbServer* xvfb_;
    static std::filesystem::path* profile_;
};

testing::XvfbServer* LocalPagesInTheWebEngine::xvfb_ = nullptr;
std::filesystem::path* LocalPagesInTheWebEngine::profile_ = nullptr;

TEST_F(LocalPagesInTheWebEngine, ShowsTheIndexPageWithItsStyleSheetAndScriptWithoutErrors) {
    const auto found = open_index_and_probe();
    ASSERT_FALSE(found.is_null());
    EXPECT_EQ(found["address"], "vemmel://localhost/index.html");
    EXPECT_EQ(found["title"], "欢迎光临");

    // Style sheets of another type are dropped, so rules in effect show the
    // sheet went out as text/css.
    EXPECT_EQ(found["sheets"], 1);
    EXPECT_EQ(found["rules"], 16);
    EXPECT_EQ(found["lineHeight"], "24px");
    EXPECT_EQ(found["inputMargin"], "5px");

    // Module scripts of another type do not run; the script's submit handler
    // only exists when it did.
    EXPECT_EQ(found["submitHandled"], true);
    EXPECT_EQ(found["errors"], nlohmann::json::array());
    // Without the shell's bridge the greeting reports the failed call.
    ASSERT_EQ(found["consoleErrors"].size(), 1u) << found["consoleErrors"];
    EXPECT_NE(found["consoleErrors"][0].get<std::string>().find("greet failed"), std::string::npos);

    const nlohmann::json types = {
        {"/", {{"status", 200}, {"type", "text/html"}}},
        {"/index.html", {{"status", 200}, {"type", "text/html"}}},
        {"/styles.css", {{"status", 200}, {"type", "text/css"}}},
        {"/main.js", {{"status", 200}, {"type", "text/javascript"}}},
        {"/assets/vemmel.svg", {{"status", 200}, {"type", "image/svg+xml"}}},
        {"/assets/javascript.svg", {{"status", 200}, {"type", "image/svg+xml"}}},
        {"/styles", {{"status", 200}, {"type", "text/html"}}},
    };
    EXPECT_EQ(found["types"], types);
}

// Types each name into the greeting form as a user would, sends the form
// with its button and reads the message once it shows that name (or after
// ten seconds).
constexpr std::string_view greeting_probe = R"js(
if (document.readyState !== "complete") {
  await new Promise((resolve) => window.addEventListener("load", resolve, { once: true }));
}
const input = document.querySelector("#greet-input");
const message = document.querySelector("#greet-msg");
const shown = [];
for (const name of ["Ada", "世界", "玩家 Ada 世界"]) {
  input.focus();
  input.select();
  if (!document.execCommand("insertText", false, name)) {
    input.value = name;
  }
  const typed = input.value;
  document.querySelector("#greet-form button[type=submit]").click();
  const deadline = Date.now() + 10000;
  while (message.textContent !== name && Date.now() < deadline) {
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  shown.push({ typed, message: message.textContent });
}
return JSON.stringify({
  shown,
  address: location.href,
  errors: window.recordedErrors,
  consoleErrors: window.recordedConsoleErrors,
});
)js";

TEST_F(LocalPagesInTheWebEngine, GreetsTheNameTypedIntoTheIndexPagesFormThroughTheShell) {
    auto context = make_context();
    auto& window = context.config.windows.at(0);
    window.url = vemmel::WindowUrl::from_text("index.html");
    window.visible = true;
    window.theme.reset();
    context.page_scripts = {error_recorder};
    auto builder = make_builder();
    builder.setup([](vemmel::AppShell&) { return vemmel::success(); });

    const auto text = testing::probe_page(std::move(builder), std::move(context), greeting_probe);
    ASSERT_TRUE(text.ok()) << text.error().text;
    const auto found = nlohmann::json::parse(*text);
    EXPECT_EQ(found["address"], "vemmel://localhost/index.html");
    const nlohmann::json shown = nlohmann::json::array({
        {{"typed", "Ada"}, {"message", "Ada"}},
        {{"typed", "世界"}, {"message", "世界"}},
        {{"typed", "玩家 Ada 世界"}, {"message", "玩家 Ada 世界"}},
    });
    EXPECT_EQ(found["shown"], shown);
    EXPECT_EQ(found["errors"], nlohmann::json::array());
    EXPECT_EQ(found["consoleErrors"], nlohmann::json::array());
}

}  // namespace
}  // namespace velstrand
