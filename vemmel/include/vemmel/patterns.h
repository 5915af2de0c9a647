#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "vemmel/result.h"
#include "vemmel/url.h"

namespace vemmel {

// A shell wildcard pattern ("*", "?", "[a-z]", "[!x]", "\" escapes) matched
// against a whole label. Copies share the compiled form.
class GlobPattern {
  public:
    static Result<GlobPattern> compile(std::string_view text);

    const std::string& text() const;
    bool matches(std::string_view label) const;

    struct Compiled;

  private:
    explicit GlobPattern(std::shared_ptr<const Compiled> compiled)
        : compiled_(std::move(compiled)) {}
    std::shared_ptr<const Compiled> compiled_;
};

// A URL pattern read from a constructor string such as
// "https://host/*": components the text does not give are empty, except that
// an empty query or fragment and an empty or "/" path become "*". Only
// literal text and "*" wildcards are understood; other pattern syntax does
// not compile. Copies share the compiled form.
class UrlPattern {
  public:
    static Result<UrlPattern> compile(std::string_view text);

    const std::string& text() const;
    bool matches(const Url& url) const;
    bool matches(std::string_view address) const;

    struct Compiled;

  private:
    explicit UrlPattern(std::shared_ptr<const Compiled> compiled)
        : compiled_(std::move(compiled)) {}
    std::shared_ptr<const Compiled> compiled_;
};

}  // namespace vemmel
