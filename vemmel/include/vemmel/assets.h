#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "vemmel/compiled_map.h"

namespace vemmel {

// One hash source of a content security policy, such as
// "'sha256-<Base64 of the digest>'".
struct PolicyHash {
    enum class Kind { Script, Style };
    Kind kind = Kind::Script;
    std::string_view source;

    bool operator==(const PolicyHash&) const = default;
};

// A page as the program stores it: its path ("/index.html") and one
// complete Brotli stream whose decoded bytes are the file.
struct StoredPage {
    std::string_view key;
    std::span<const std::uint8_t> body;
};

struct PagePolicyHashes {
    std::string_view key;
    std::span<const PolicyHash> hashes;
};

// The embedded front-end pages, produced when the program is built.
struct AssetTable {
    CompiledMap<StoredPage> pages;
    // Hashes that belong to every HTML page.
    std::span<const PolicyHash> common_hashes;
    // Hashes that belong to one HTML page only.
    CompiledMap<PagePolicyHashes> per_page_hashes;
};

// How the shell reaches the embedded pages. Implementations are immutable
// and are called from whatever thread serves a request.
class AssetProvider {
  public:
    virtual ~AssetProvider() = default;

    // Runs once when the application is set up.
    virtual void on_setup() const = 0;
    // The decoded page for a path that equals a stored path byte for byte;
    // nothing for any other path or for a body that does not decode.
    virtual std::optional<std::vector<std::uint8_t>> get_page(std::string_view path) const = 0;
    // Every stored page in table order, bodies still compressed.
    virtual std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>> list_pages()
        const = 0;
    // The hashes common to all pages, then those of this page.
    virtual std::vector<PolicyHash> policy_hashes(std::string_view path) const = 0;
};

// The provider over a table that lives as long as the program, such as the
// one the build generates.
std::shared_ptr<const AssetProvider> embedded_assets(const AssetTable& table);

}  // namespace vemmel
