// The asset provider over a compiled table: pages are decoded afresh on every
// request and nothing decoded is kept.
#include <brotli/decode.h>

#include <algorithm>
#include <memory>

#include "vemmel/assets.h"

namespace vemmel {
namespace {

struct DecoderDeleter {
    void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

// Decodes exactly one complete stream; anything else (an error, a truncated
// stream, bytes after its end) answers nothing.
std::optional<std::vector<std::uint8_t>> decode_stream(std::span<const std::uint8_t> stream) {
    const std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
    if (!decoder) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> body;
    body.reserve(stream.size());

    const std::uint8_t* next_in = stream.data();
    std::size_t available_in = stream.size();
    std::size_t written = 0;
    for (;;) {
        if (written == body.size()) {
            // Starts at the stored length and doubles as needed.
            body.resize(body.empty() ? std::max<std::size_t>(stream.size(), 64) : body.size() * 2);
        }
        std::uint8_t* next_out = body.data() + written;
        std::size_t available_out = body.size() - written;
        const auto result = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in,
                                                          &available_out, &next_out, nullptr);
        written = body.size() - available_out;
        if (result == BROTLI_DECODER_RESULT_SUCCESS) {
            if (available_in != 0) {
                return std::nullopt;
            }
            body.resize(written);
            return body;
        }
        if (result != BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
            // An error, or input that ends before the stream does.
            return std::nullopt;
        }
    }
}

class EmbeddedAssets final : public AssetProvider {
  public:
    explicit EmbeddedAssets(const AssetTable& table) : table_(table) {}

    void on_setup() const override {}

    std::optional<std::vector<std::uint8_t>> get_page(std::string_view path) const override {
        const StoredPage* page = table_.pages.find(path);
        if (page == nullptr) {
            return std::nullopt;
        }
        return decode_stream(page->body);
    }

    std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>> list_pages()
        const override {
        std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>> pages;
        pages.reserve(table_.pages.entries.size());
        for (const auto& page : table_.pages.entries) {
            pages.emplace_back(page.key, page.body);
        }
        return pages;
    }

    std::vector<PolicyHash> policy_hashes(std::string_view path) const override {
        std::vector<PolicyHash> hashes(table_.common_hashes.begin(), table_.common_hashes.end());
        if (const auto* own = table_.per_page_hashes.find(path); own != nullptr) {
            hashes.insert(hashes.end(), own->hashes.begin(), own->hashes.end());
        }
        return hashes;
    }

  private:
    const AssetTable table_;  // spans into data that lives as long as the program
};

}  // namespace

std::shared_ptr<const AssetProvider> embedded_assets(const AssetTable& table) {
    return std::make_shared<const EmbeddedAssets>(table);
}

}  // namespace vemmel
