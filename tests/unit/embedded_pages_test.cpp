/*
 * Checks the pages compiled into the program against the files under the source tree's web
 * directory. web_file reads a source file whole, and brotli_decode inflates a stored stream using
 * the expected size as its bound. pages() builds the asset provider once through make_context and
 * hands the same one to every test. The tests cover the listing order, that each stored stream is
 * still compressed yet decodes to its file and to what get_page returns, the stream header bits,
 * exact path lookup, the index page's head and form, and the one script hash answered for every
 * path.
 */
#include <brotli/decode.h>
#include <glib.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "embedded_pages.h"
#include "lib.h"
#include "vemmel/assets.h"

namespace velstrand {
namespace {

using ::testing::ElementsAre;
using Bytes = std::vector<std::uint8_t>;
using namespace std::string_literals;

// Paths from the provider begin with a slash, so they append straight to "/web". A file that
// cannot be opened yields an empty vector, which is why callers assert that the file is not empty.
Bytes web_file(std::string_view path) {
    std::ifstream in(std::string(VELSTRAND_SOURCE_DIR) + "/web" + std::string(path),
                     std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string text_of(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

std::optional<Bytes> brotli_decode(std::span<const std::uint8_t> stream, std::size_t size) {
    // The buffer holds one byte more than the expected size. An output longer than the file either
    // does not fit, so the call fails, or comes back size+1 bytes long; either way it no longer
    // equals the file.
    Bytes out(size + 1);
    std::size_t decoded = out.size();
    if (BrotliDecoderDecompress(stream.size(), stream.data(), &decoded, out.data()) !=
        BROTLI_DECODER_RESULT_SUCCESS) {
        return std::nullopt;
    }
    // decoded now holds the number of bytes written, so when the output has exactly the expected
    // length this drops the spare byte.
    out.resize(decoded);
    return out;
}

const vemmel::AssetProvider& pages() {
    // Built on first use and kept for the rest of the test binary, so all tests read the same
    // provider.
    static const auto assets = make_context().assets;
    return *assets;
}

TEST(EmbeddedPages, ListsTheFivePagesInSlotOrder) {
    std::vector<std::string_view> paths;
    for (const auto& [path, body] : pages().list_pages()) {
        paths.push_back(path);
    }
    // This is slot order, not sorted order: the two SVG assets come before the three top-level
    // pages.
    EXPECT_THAT(paths, ElementsAre("/assets/vemmel.svg", "/assets/javascript.svg", "/index.html",
                                   "/styles.css", "/main.js"));
}

TEST(EmbeddedPages, EveryStoredStreamDecodesToItsFileAndToWhatGetPageAnswers) {
    for (const auto& [path, stored] : pages().list_pages()) {
        SCOPED_TRACE(std::string(path));
        const auto file = web_file(path);
        ASSERT_FALSE(file.empty());
        // Still compressed: the stored bytes are not the file.
        EXPECT_NE(Bytes(stored.begin(), stored.end()), file);
        EXPECT_EQ(brotli_decode(stored, file.size()), file);
        EXPECT_EQ(pages().get_page(path), file);
    }
}

TEST(EmbeddedPages, EveryStoredStreamDeclaresA22BitWindowAndHoldsOneMetaBlock) {
    for (const auto& [path, stored] : pages().list_pages()) {
        ASSERT_FALSE(stored.empty()) << path;
        // WBITS: a set first bit, then 5 in the next three bits (17 + 5).
        EXPECT_EQ(stored[0] & 0x0f, 0x0b) << path;
        // The first meta-block is the last (ISLAST) and is not empty.
        EXPECT_EQ(stored[0] & 0x30, 0x10) << path;
    }
}

TEST(EmbeddedPages, GetPageMatchesPathsExactly) {
    const struct {
        std::string path;
        bool found;
    } cases[] = {
        {"/index.html", true},
        {"/main.js", true},
        {"index.html", false},
        {"/Index.html", false},
        {"/index.html/", false},
        {"/index.htm", false},
        {"/styles", false},
        {"", false},
        {"/", false},
        {"//index.html", false},
        {"/index.html\0"s, false},
        {"/assets/Vemmel.svg", false},
        {"assets/vemmel.svg", false},
    };
    // The s suffix keeps the embedded NUL, so that case is the 11-byte "/index.html" plus a zero
    // byte and must not match. The other refused paths differ by a slash too few or too many, by
    // case, or by length.
    for (const auto& [path, found] : cases) {
        EXPECT_EQ(pages().get_page(path).has_value(), found) << path;
    }
}

TEST(EmbeddedPages, TheIndexPageCarriesItsHeadInOrderAndTheGreetingForm) {
    const auto page = text_of(*pages().get_page("/index.html"));
    EXPECT_TRUE(page.starts_with("<!doctype html>"));
    EXPECT_NE(page.find("<html lang=\"en\">"), std::string::npos);
    const std::vector<std::string> head_in_order{
        "<meta charset=\"UTF-8\" />",
        "<link rel=\"stylesheet\" href=\"styles.css\" />",
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\" />",
        "<title>",
        "<script type=\"module\" src=\"/main.js\" defer></script>",
        "</head>",
    };
    // at moves past the end of each match, so every part must appear after the one before it, not
    // merely somewhere in the page.
    std::size_t at = 0;
    for (const auto& part : head_in_order) {
        const auto found = page.find(part, at);
        ASSERT_NE(found, std::string::npos) << part;
        at = found + part.size();
    }
    // 7 is the length of "<title>", so title_start points at the title's first byte.
    const auto title_start = page.find("<title>") + 7;
    const auto title = page.substr(title_start, page.find("</title>") - title_start);
    // Four Chinese characters of three UTF-8 bytes each.
    ASSERT_EQ(title.size(), 12u) << title;
    // Only the lead bytes at offsets 0, 3, 6 and 9 are checked; a three-byte UTF-8 sequence starts
    // with the bit pattern 1110.
    for (std::size_t i = 0; i < title.size(); i += 3) {
        EXPECT_EQ(static_cast<unsigned char>(title[i]) & 0xf0, 0xe0) << title;
    }
    for (const auto* id : {"id=\"greet-form\"", "id=\"greet-input\"", "id=\"greet-msg\""}) {
        EXPECT_NE(page.find(id), std::string::npos) << id;
    }
}

TEST(EmbeddedPages, AnswersTheOneScriptHashOfMainJsForEveryPath) {
    const auto script = web_file("/main.js");
    g_autoptr(GChecksum) checksum = g_checksum_new(G_CHECKSUM_SHA256);
    g_checksum_update(checksum, script.data(), static_cast<gssize>(script.size()));
    guint8 digest[32];
    gsize length = sizeof digest;
    g_checksum_get_digest(checksum, digest, &length);
    g_autofree gchar* base64 = g_base64_encode(digest, length);
    const std::string expected = "'sha256-" + std::string(base64) + "'";

    // Unknown and empty paths get the same single hash as the real pages.
    for (const auto* path : {"/index.html", "/main.js", "/assets/vemmel.svg", "/nothing", ""}) {
        const auto hashes = pages().policy_hashes(path);
        ASSERT_EQ(hashes.size(), 1u) << path;
        EXPECT_EQ(hashes[0].kind, vemmel::PolicyHash::Kind::Script);
        // A SHA-256 digest is 32 bytes, and Base64 turns it into 44 characters ending in one '='.
        // The "'sha256-" prefix (8) and the closing quote (1) bring the total to 53.
        EXPECT_EQ(hashes[0].source.size(), 53u);
        EXPECT_TRUE(hashes[0].source.ends_with("='"));
        EXPECT_EQ(hashes[0].source, expected);
    }
}

TEST(EmbeddedPages, KeepNoPageHashesOfTheirOwn) {
    // There are no per-page entries and one common hash, which is why every path above answers the
    // same.
    EXPECT_TRUE(embedded_pages().per_page_hashes.entries.empty());
    EXPECT_EQ(embedded_pages().common_hashes.size(), 1u);
}

}  // namespace
}  // namespace velstrand
