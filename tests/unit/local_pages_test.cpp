/*
 * Tests how the shell answers requests for its built-in pages. local_page_key turns a local-scheme
 * address into a rooted lookup key. serve_local_page looks that key up in an AssetProvider through
 * a chain of fallbacks, reporting each miss to a debug-line callback, and local_content_type and
 * policy_with_hashes shape the response. Most tests share the program's own asset provider, built
 * once. TestTable builds small hand-made asset tables so that broken streams and hash chaining can
 * be probed. The last tests run a whole application over the in-memory backend, and in child
 * processes they check that miss logging follows the VEMMEL_DEBUG environment variable.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "assets/content_type.h"
#include "assets/local_pages.h"
#include "assets/page_policy.h"
#include "assets/request_key.h"
#include "lib.h"
#include "testing/memory_backend.h"
#include "vemmel/assets.h"

namespace vemmel {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using namespace std::string_literals;
using Bytes = std::vector<std::uint8_t>;

// Copies each character of the text into a byte vector, so bodies can be written as literals; with
// the s suffix a literal keeps its embedded zero bytes.
Bytes bytes_of(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// The context is built once in a function-local static and only its asset provider is handed out,
// so every test compares against the same decoded pages.
const AssetProvider& program_pages() {
    static const auto assets = velstrand::make_context().assets;
    return *assets;
}

// Dereferences get_page's result without a check, so only paths that exist among the program's
// pages may be asked for here; it gives the expected body for served responses.
Bytes page(std::string_view path) {
    return *program_pages().get_page(path);
}

// Holds the result of one serve together with every debug line the callback received, in the order
// they came.
struct Served {
    Result<LocalResponse> response;
    std::vector<std::string> debug_lines;
};

// Runs serve_local_page with a callback that copies each line into an owned string, so the
// collected lines do not depend on the lifetime of the view that was passed in. The policy
// defaults to none and the assets default to the program's pages.
Served serve(std::string_view address, const std::optional<std::string>& policy = std::nullopt,
             const AssetProvider& assets = program_pages()) {
    std::vector<std::string> lines;
    auto response = serve_local_page(assets, address, policy,
                                     [&](std::string_view line) { lines.emplace_back(line); });
    return Served{std::move(response), std::move(lines)};
}

// The scheme and host match regardless of case, and the query and fragment are dropped. An empty
// path or a bare root becomes /index.html, and trailing or doubled slashes collapse. Percent
// escapes decode byte for byte, including %00 and invalid UTF-8, while a malformed %zz or a lone
// %4 stays literal. Dot segments are not resolved ("/%2e%2e/..." becomes "/../.."), because the
// key is only a lookup name.
TEST(LocalPageKey, FormsARootedKeyFromTheRequestPath) {
    const struct {
        std::string address;
        std::string key;
    } cases[] = {
        {"/index.html", "/index.html"},
        {"index.html", "/index.html"},
        {"/", "/index.html"},
        {"", "/index.html"},
        {"vemmel://localhost", "/index.html"},
        {"vemmel://localhost/", "/index.html"},
        {"vemmel://localhost/styles.css", "/styles.css"},
        {"VEMMEL://LocalHost/main.js", "/main.js"},
        {"/styles.css?v=2#top", "/styles.css"},
        {"/#fragment", "/index.html"},
        {"/?query", "/index.html"},
        {"/assets/vemmel.svg/", "/assets/vemmel.svg"},
        {"/assets//vemmel.svg", "/assets/vemmel.svg"},
        {"/a%20b.html", "/a b.html"},
        {"/%E4%BD%A0%E5%A5%BD", "/你好"},
        {"/%zz%4", "/%zz%4"},
        {"/%2e%2e/%2e%2e/etc/passwd", "/../../etc/passwd"},
        // An encoded slash is a slash once decoded; the key is the same.
        {"/assets%2Fvemmel.svg", "/assets/vemmel.svg"},
        {"/a%00b", "/a\0b"s},
        {"/%ff%fe", "/\xff\xfe"},
    };
    for (const auto& [address, key] : cases) {
        const auto formed = local_page_key(address);
        // The test stops at the first address that is refused, since *formed would have no value
        // to compare.
        ASSERT_TRUE(formed.ok()) << address;
        EXPECT_EQ(*formed, key) << address;
    }
}

// A different scheme, a different host, an explicit port with the right host, and a file address
// are all refused.
TEST(LocalPageKey, RefusesAddressesOfOtherOrigins) {
    for (const auto* address : {"https://localhost/index.html", "vemmel://game.example/index.html",
                                "vemmel://localhost:8080/", "file:///etc/passwd"}) {
        EXPECT_FALSE(local_page_key(address).ok()) << address;
    }
}

// Each page in this table is found on the first try, so it comes back with status 200, its decoded
// stored body, no policy header (none is configured) and no debug lines.
TEST(ServeLocalPage, AnswersEachPageWithItsContentType) {
    const struct {
        std::string address;
        std::string page;
        std::string content_type;
    } cases[] = {
        {"vemmel://localhost/", "/index.html", "text/html"},
        {"/index.html", "/index.html", "text/html"},
        {"/styles.css", "/styles.css", "text/css"},
        {"/main.js", "/main.js", "text/javascript"},
        {"/assets/vemmel.svg", "/assets/vemmel.svg", "image/svg+xml"},
        {"/assets/javascript.svg", "/assets/javascript.svg", "image/svg+xml"},
    };
    for (const auto& [address, expected_page, content_type] : cases) {
        const auto served = serve(address);
        ASSERT_TRUE(served.response.ok()) << address;
        EXPECT_EQ(served.response->status, 200);
        EXPECT_EQ(served.response->body, page(expected_page)) << address;
        EXPECT_EQ(served.response->content_type, content_type) << address;
        EXPECT_FALSE(served.response->content_security_policy) << address;
        EXPECT_THAT(served.debug_lines, IsEmpty()) << address;
    }
}

// "/styles" misses as itself, as "/styles.html" and as "/styles/index.html", and the fourth try,
// /index.html, succeeds. That gives three lines, one per miss, and the trailing space in the first
// match tells that line apart from the two longer paths.
TEST(ServeLocalPage, FallsBackThroughHtmlAndIndexAndLogsEachMissBeforeTheLast) {
    const auto served = serve("/styles");
    ASSERT_TRUE(served.response.ok());
    EXPECT_EQ(served.response->body, page("/index.html"));
    EXPECT_EQ(served.response->content_type, "text/html");
    ASSERT_EQ(served.debug_lines.size(), 3u);
    EXPECT_THAT(served.debug_lines[0], HasSubstr("/styles "));
    EXPECT_THAT(served.debug_lines[1], HasSubstr("/styles.html"));
    EXPECT_THAT(served.debug_lines[2], HasSubstr("/styles/index.html"));

    // "/index" is found on the second try.
    const auto second = serve("/index");
    ASSERT_TRUE(second.response.ok());
    EXPECT_EQ(second.response->body, page("/index.html"));
    // Only the first try, "/index" itself, missed; "/index.html" was then found.
    EXPECT_EQ(second.debug_lines.size(), 1u);
}

// "/missing.js" ends at the index page, and its type follows the bytes served, not the .js the
// request asked for.
TEST(ServeLocalPage, TypesAFallbackByThePageServedNotThePathAsked) {
    const auto served = serve("/missing.js");
    ASSERT_TRUE(served.response.ok());
    EXPECT_EQ(served.response->body, page("/index.html"));
    EXPECT_EQ(served.response->content_type, "text/html");
}

// Dot segments, encoded slashes, NULs, invalid and overlong UTF-8, a name of 100,000 characters,
// 10,000 bare percent signs and 5,000 slashes all fall through to the index page. None of them
// errors or reaches any other stored page.
TEST(ServeLocalPage, AnswersBadPathsWithTheIndexPageOnly) {
    const std::string cases[] = {
        "/..",
        "/../../../etc/passwd",
        "/..%2F..%2Fetc%2Fpasswd",
        "/%2e%2e%2f%2e%2e%2fetc%2fpasswd",
        "/%2F%2F%2F",
        "/%00",
        "/index.html%00",
        "/main.js%00.html",
        "/\xff\xfe\xfd",
        "/%ff%fe%c0%af",
        "/%C0%AE%C0%AE/",
        "/" + std::string(100'000, 'a'),
        "/" + std::string(10'000, '%'),
        std::string(5'000, '/'),
    };
    for (const auto& address : cases) {
        // The trace is cut to 40 characters so the long cases do not flood the failure output.
        SCOPED_TRACE(address.substr(0, 40));
        const auto served = serve(address);
        ASSERT_TRUE(served.response.ok());
        EXPECT_EQ(served.response->body, page("/index.html"));
        EXPECT_EQ(served.response->content_type, "text/html");
    }
}

// A table with the pages a test names.
class TestTable {
  public:
    // The vectors are moved into the members first, and the entries and layouts are then built
    // from the members, because the arguments have been moved from by then. Each layout is
    // computed from the keys of its own entry list.
    explicit TestTable(std::vector<std::pair<std::string, Bytes>> pages,
                       std::vector<PolicyHash> common = {},
                       std::vector<std::pair<std::string, std::vector<PolicyHash>>> own = {})
        : pages_(std::move(pages)), common_(std::move(common)), own_(std::move(own)) {
        for (const auto& [key, body] : pages_) {
            stored_.push_back(StoredPage{key, body});
        }
        for (const auto& [key, hashes] : own_) {
            own_entries_.push_back(PagePolicyHashes{key, hashes});
        }
        page_layout_ = layout_of(stored_);
        own_layout_ = layout_of(own_entries_);
    }

    // Assembles the three parts of an AssetTable: the page map and the per-page hash map, each
    // with its layout's hash key and slot count, and the common hashes between them.
    AssetTable table() const {
        return AssetTable{{page_layout_.hash_key, page_layout_.slots, stored_},
                          common_,
                          {own_layout_.hash_key, own_layout_.slots, own_entries_}};
    }

  private:
    // Gathers the key of each entry in order and dereferences the layout result unchecked, so test
    // keys must be ones compute_compiled_map_layout accepts.
    template <class Entry>
    static CompiledMapLayout layout_of(const std::vector<Entry>& entries) {
        std::vector<std::string_view> keys;
        for (const auto& entry : entries) {
            keys.push_back(entry.key);
        }
        return *compute_compiled_map_layout(keys);
    }

    std::vector<std::pair<std::string, Bytes>> pages_;
    std::vector<PolicyHash> common_;
    std::vector<std::pair<std::string, std::vector<PolicyHash>>> own_;
    std::vector<StoredPage> stored_;
    std::vector<PagePolicyHashes> own_entries_;
    CompiledMapLayout page_layout_;
    CompiledMapLayout own_layout_;
};

// Gives the stored, still-encoded bytes of a program page by scanning list_pages, or an empty
// vector if no key matches. page() gives the decoded form instead.
Bytes stored_stream(std::string_view path) {
    for (const auto& [key, body] : program_pages().list_pages()) {
        if (key == path) {
            return Bytes(body.begin(), body.end());
        }
    }
    return {};
}

// A whole stream decodes to the same bytes as the program's /styles.css. Half of a stream, a
// stream with one extra zero byte, text that is no stream at all, and an empty body each make
// get_page answer nothing rather than partial data.
TEST(EmbeddedAssets, AnswerNothingForAStreamThatDoesNotDecode) {
    auto good = stored_stream("/styles.css");
    auto truncated =
        Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
    auto trailing = good;
    trailing.push_back(0);
    const TestTable pages({{"/good.css", good},
                           {"/garbage.css", bytes_of("not brotli at all")},
                           {"/truncated.css", truncated},
                           {"/trailing.css", trailing},
                           {"/empty.css", {}}});
    const auto assets = embedded_assets(pages.table());
    EXPECT_EQ(assets->get_page("/good.css"), page("/styles.css"));
    for (const auto* path : {"/garbage.css", "/truncated.css", "/trailing.css", "/empty.css"}) {
        EXPECT_FALSE(assets->get_page(path)) << path;
    }
}

// Common hashes come first, then the page's own. A page with no entry of its own gets only the
// common ones, and so does "/A.html", which shows that keys match case by case.
TEST(EmbeddedAssets, ChainCommonHashesBeforeThePagesOwn) {
    const PolicyHash common{PolicyHash::Kind::Script, "'sha256-common'"};
    const PolicyHash own{PolicyHash::Kind::Style, "'sha256-own'"};
    const TestTable pages({}, {common}, {{"/a.html", {own}}});
    const auto assets = embedded_assets(pages.table());
    EXPECT_THAT(assets->policy_hashes("/a.html"), ElementsAre(common, own));
    EXPECT_THAT(assets->policy_hashes("/b.html"), ElementsAre(common));
    EXPECT_THAT(assets->policy_hashes("/A.html"), ElementsAre(common));
}

// The table holds only "/page.css", so all four tries miss. Three lines are logged, because the
// last miss ends in the error instead of a line.
TEST(ServeLocalPage, AnswersAnErrorWhenAllFourTriesMiss) {
    const TestTable pages({{"/page.css", stored_stream("/styles.css")}});
    const auto assets = embedded_assets(pages.table());
    const auto served = serve("/elsewhere", std::nullopt, *assets);
    EXPECT_FALSE(served.response.ok());
    EXPECT_EQ(served.debug_lines.size(), 3u);
    // A stream that does not decode is a miss like any other.
    const TestTable broken({{"/index.html", bytes_of("broken")}});
    // An index page whose stream does not decode counts as a miss, so even the last fallback
    // fails.
    EXPECT_FALSE(serve("/", std::nullopt, *embedded_assets(broken.table())).response.ok());
}

// Another origin is refused before any lookup, so no miss is logged.
TEST(ServeLocalPage, RefusesAnotherOrigin) {
    const auto served = serve("https://game.example/index.html");
    EXPECT_FALSE(served.response.ok());
    EXPECT_THAT(served.debug_lines, IsEmpty());
}

// The hash is the first policy hash of the program's index page. An HTML page, including the index
// page served for "/styles", gets the configured policy: a script-src directive is extended with
// the hash, or appended when the policy has none. Non-HTML pages get no policy header even when
// one is configured.
TEST(ServeLocalPage, SendsAConfiguredPolicyWithTheHashesOnHtmlPagesOnly) {
    const std::string hash(program_pages().policy_hashes("/index.html").at(0).source);
    const struct {
        std::string address;
        std::string policy;
        std::optional<std::string> sent;
    } cases[] = {
        {"/", "default-src 'self'", "default-src 'self'; script-src " + hash},
        {"/styles", "script-src 'self'; style-src 'self'",
         "script-src 'self' " + hash + "; style-src 'self'"},
        {"/styles.css", "default-src 'self'", std::nullopt},
        {"/main.js", "default-src 'self'", std::nullopt},
        {"/assets/vemmel.svg", "default-src 'self'", std::nullopt},
    };
    for (const auto& [address, policy, sent] : cases) {
        const auto served = serve(address, policy);
        ASSERT_TRUE(served.response.ok()) << address;
        EXPECT_EQ(served.response->content_security_policy, sent) << address;
    }
}

// Directives are trimmed, and empty ones from ";;" are dropped before joining with "; ". Each hash
// goes onto its own script-src or style-src directive, and a new directive is appended when that
// one is absent. script-src-elem does not count as script-src. With no hashes, the policy passes
// through unchanged.
TEST(PolicyWithHashes, AddsScriptAndStyleHashesToTheirDirectives) {
    const PolicyHash script{PolicyHash::Kind::Script, "'sha256-s'"};
    const PolicyHash style{PolicyHash::Kind::Style, "'sha256-c'"};
    const std::vector<PolicyHash> both{script, style};
    const struct {
        std::string policy;
        std::vector<PolicyHash> hashes;
        std::string expected;
    } cases[] = {
        {"default-src 'self'", {}, "default-src 'self'"},
        {"", {script}, "script-src 'sha256-s'"},
        {" script-src 'self' ;; style-src 'none' ", both,
         "script-src 'self' 'sha256-s'; style-src 'none' 'sha256-c'"},
        {"default-src 'self'", both,
         "default-src 'self'; script-src 'sha256-s'; style-src 'sha256-c'"},
        {"script-src-elem 'self'", {script}, "script-src-elem 'self'; script-src 'sha256-s'"},
    };
    for (const auto& [policy, hashes, expected] : cases) {
        EXPECT_EQ(policy_with_hashes(policy, hashes), expected) << policy;
    }
}

// A .svg name decides first, whatever the bytes. Next, PNG, JPEG, GIF, RIFF/WEBP, wasm and PDF
// signatures outrank the extension. RIFF/WAVE is not one of the sniffed kinds, so "/sound.css"
// falls to text/css. Extensions match regardless of case. An empty body still uses its extension.
// No extension, an unknown one, or a dot only in a directory name gives text/html.
TEST(LocalContentType, SvgByNameThenSniffedBytesThenExtensionThenHtml) {
    const std::string png = "\x89PNG\r\n\x1a\n....";
    const struct {
        std::string path;
        std::string body;
        std::string type;
    } cases[] = {
        {"/logo.svg", png, "image/svg+xml"},
        {"/logo.svg", "<html></html>", "image/svg+xml"},
        {"/picture.css", png, "image/png"},
        {"/picture", "\xff\xd8\xff\xe0", "image/jpeg"},
        {"/anim", "GIF89a...", "image/gif"},
        {"/image", "RIFF\x10\x00\x00\x00WEBPVP8 "s, "image/webp"},
        {"/sound.css", "RIFF\x10\x00\x00\x00WAVEfmt "s, "text/css"},
        {"/module", "\0asm\x01\0\0\0"s, "application/wasm"},
        {"/doc", "%PDF-1.7", "application/pdf"},
        {"/page.html", "<!doctype html>", "text/html"},
        {"/notes.txt", "plain words", "text/plain"},
        {"/data.json", "{}", "application/json"},
        {"/script.JS", "let a;", "text/javascript"},
        {"/styles.css", "", "text/css"},
        {"/styles", "body {}", "text/html"},
        {"/file.unknown", "x", "text/html"},
        {"/dir.d/file", "x", "text/html"},
    };
    for (const auto& [path, body, type] : cases) {
        EXPECT_EQ(local_content_type(path, bytes_of(body)), type) << path;
    }
}

// The requests run inside a posted task on the loop while app->run() is going. request_exit(0)
// makes run return 0, and the "?x" query does not stop main.js from being typed as script.
TEST(ShellLocalPages, ServesTheProgramsPagesThroughItsContext) {
    auto backend = std::make_shared<testing::MemoryBackend>();
    auto builder = velstrand::make_builder();
    builder.backend(backend);
    auto app = std::move(builder).build(velstrand::make_context());
    ASSERT_TRUE(app.ok());
    std::optional<Result<LocalResponse>> root;
    std::optional<Result<LocalResponse>> script;
    backend->post([&] {
        root = backend->request_local_page("vemmel://localhost/");
        script = backend->request_local_page("vemmel://localhost/main.js?x");
        backend->request_exit(0);
    });
    EXPECT_EQ(app->run(), 0);
    ASSERT_TRUE(root && root->ok());
    EXPECT_EQ((*root)->body, page("/index.html"));
    ASSERT_TRUE(script && script->ok());
    EXPECT_EQ((*script)->content_type, "text/javascript");
}

// The threadsafe death-test style re-executes the test binary for each EXPECT_EXIT, so the child
// process reads the VEMMEL_DEBUG value set just before. TearDown removes the variable so that
// later tests are not affected.
class DebugLogDeathTest : public ::testing::Test {
  protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
    void TearDown() override { unsetenv("VEMMEL_DEBUG"); }

    // Serves a miss in a fresh process, which reads the variable anew.
    static void serve_a_miss_and_exit(std::string_view path = "/styles") {
        auto backend = std::make_shared<testing::MemoryBackend>();
        auto builder = velstrand::make_builder();
        builder.backend(backend);
        auto app = std::move(builder).build(velstrand::make_context());
        backend->post([&] {
            (void)backend->request_local_page(path);
            backend->request_exit(0);
        });
        // The process exits with run's own code, which is 0 once request_exit(0) has ended the
        // loop; that is the exit code EXPECT_EXIT checks.
        std::exit(app->run());
    }
};

// With VEMMEL_DEBUG=1 the miss lines reach stderr, and a decoded NUL or newline is escaped as \x00
// or \x0a, so each miss stays on one line. With "0", no miss text is written.
TEST_F(DebugLogDeathTest, WritesMissesOnlyWhenTurnedOn) {
    setenv("VEMMEL_DEBUG", "1", 1);
    EXPECT_EXIT(serve_a_miss_and_exit(), ::testing::ExitedWithCode(0),
                HasSubstr("/styles.html not found"));
    EXPECT_EXIT(serve_a_miss_and_exit("/a%00%0Ab"), ::testing::ExitedWithCode(0),
                HasSubstr("/a\\x00\\x0ab.html not found"));
    setenv("VEMMEL_DEBUG", "0", 1);
    EXPECT_EXIT(serve_a_miss_and_exit(), ::testing::ExitedWithCode(0), Not(HasSubstr("not found")));
}

}  // namespace
}  // namespace vemmel
