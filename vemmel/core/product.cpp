/*
 * Parses and prints semantic versions: MAJOR.MINOR.PATCH, an optional "-" pre-release, and an
 * optional "+" build part. parse strips the build metadata first, then the pre-release, and then
 * splits the core at its first two dots. to_string joins the parts back in the same order and
 * omits empty suffixes.
 */
#include "vemmel/product.h"
#include "ascii.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace vemmel {
namespace {

Result<std::uint64_t> parse_number(std::string_view text) {
    // Empty text and leading zeros are refused before from_chars, so "0" passes but "01" fails.
    // from_chars also refuses a sign or a value past the uint64 range, and the end check refuses
    // trailing text such as "1x".
    if (text.empty() || (text.size() > 1 && text.front() == '0')) {
        return make_error("invalid version number \"" + std::string(text) + "\"");
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) {
        return make_error("invalid version number \"" + std::string(text) + "\"");
    }
    return value;
}

bool is_identifier_list(std::string_view text) {
    // Dots may only separate non-empty identifiers: "a.b" passes, while ".a", "a." and "a..b"
    // fail. Every other character must be one that ascii::is_alnum accepts, or a hyphen.
    if (text.empty() || text.front() == '.' || text.back() == '.' ||
        text.find("..") != std::string_view::npos) {
        return false;
    }
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return ascii::is_alnum(c) || c == '-' || c == '.'; });
}

}  // namespace

Result<SemanticVersion> SemanticVersion::parse(std::string_view text) {
    SemanticVersion version;
    // '+' is split off first, so a hyphen inside build metadata, as in "1.0.0+build-7", is not
    // taken for a pre-release.
    if (const auto plus = text.find('+'); plus != std::string_view::npos) {
        version.build_metadata = std::string(text.substr(plus + 1));
        if (!is_identifier_list(version.build_metadata)) {
            return make_error("invalid build metadata in version \"" + std::string(text) + "\"");
        }
        text = text.substr(0, plus);
    }
    // The first hyphen starts the pre-release, so "1.0.0-rc-1" gives the pre-release "rc-1" and
    // the core "1.0.0".
    if (const auto dash = text.find('-'); dash != std::string_view::npos) {
        version.pre_release = std::string(text.substr(dash + 1));
        if (!is_identifier_list(version.pre_release)) {
            return make_error("invalid pre-release in version \"" + std::string(text) + "\"");
        }
        text = text.substr(0, dash);
    }
    const auto first_dot = text.find('.');
    const auto second_dot =
        first_dot == std::string_view::npos ? first_dot : text.find('.', first_dot + 1);
    if (second_dot == std::string_view::npos) {
        return make_error("version \"" + std::string(text) + "\" is not MAJOR.MINOR.PATCH");
    }
    auto major = parse_number(text.substr(0, first_dot));
    auto minor = parse_number(text.substr(first_dot + 1, second_dot - first_dot - 1));
    auto patch = parse_number(text.substr(second_dot + 1));
    // All three parts are parsed before any is checked; the first failure in major, minor, patch
    // order is returned.
    for (const auto* part : {&major, &minor, &patch}) {
        if (!part->ok()) {
            return part->error();
        }
    }
    version.major = *major;
    version.minor = *minor;
    version.patch = *patch;
    return version;
}

std::string SemanticVersion::to_string() const {
    // An empty pre-release or build part prints nothing, so a parsed "1.2.3" prints back as
    // "1.2.3".
    std::string text =
        std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
    if (!pre_release.empty()) {
        text += "-" + pre_release;
    }
    if (!build_metadata.empty()) {
        text += "+" + build_metadata;
    }
    return text;
}

}  // namespace vemmel
