#pragma once

#include <span>
#include <string>
#include <string_view>

namespace vemmel {

// The class of the page that sends a command. An opaque origin (a sandboxed
// frame, a data: document) belongs to no page, so no grant covers it.
struct PageOrigin {
    enum class Kind { Local, Remote, Opaque };
    Kind kind = Kind::Remote;
    // The address the call is checked against: the page's full address, or
    // the origin of a frame that is not the page's; kept for every kind.
    std::string address;

    static PageOrigin local(std::string address = {}) {
        return PageOrigin{Kind::Local, std::move(address)};
    }
    static PageOrigin remote(std::string address) {
        return PageOrigin{Kind::Remote, std::move(address)};
    }
    static PageOrigin opaque(std::string address) {
        return PageOrigin{Kind::Opaque, std::move(address)};
    }
    bool is_local() const { return kind == Kind::Local; }
    bool is_remote() const { return kind == Kind::Remote; }
    bool operator==(const PageOrigin&) const = default;
};

// URI schemes the shell serves itself, besides its local origin.
inline constexpr std::string_view shell_registered_schemes[] = {"vemmel"};

// Local for the shell's local origin, or for its scheme with a host whose
// first label names a registered scheme; Remote with the address otherwise.
PageOrigin classify_page(std::string_view address,
                         std::span<const std::string_view> registered_schemes);

}  // namespace vemmel
