#pragma once

#include <span>
#include <string>
#include <string_view>

namespace vemmel {

// The class of the page that sends a command.
struct PageOrigin {
    enum class Kind { Local, Remote };
    Kind kind = Kind::Remote;
    std::string address;  // the page's full address; kept for Local pages too

    static PageOrigin local(std::string address = {}) {
        return PageOrigin{Kind::Local, std::move(address)};
    }
    static PageOrigin remote(std::string address) {
        return PageOrigin{Kind::Remote, std::move(address)};
    }
    bool is_local() const { return kind == Kind::Local; }
    bool operator==(const PageOrigin&) const = default;
};

// URI schemes the shell serves itself, besides its local origin.
inline constexpr std::string_view shell_registered_schemes[] = {"vemmel"};

// Local for the shell's local origin, or for its scheme with a host whose
// first label names a registered scheme; Remote with the address otherwise.
PageOrigin classify_page(std::string_view address,
                         std::span<const std::string_view> registered_schemes);

}  // namespace vemmel
