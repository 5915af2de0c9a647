#pragma once

#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "vemmel/grants.h"
#include "vemmel/page_origin.h"
#include "vemmel/permissions.h"

namespace vemmel {

// What the access check learns for one call, under one lock.
struct AccessDecision {
    std::optional<std::vector<CommandGrant>> grants;
    bool app_manifest = false;  // application commands need a grant too
};

// The shell's access authority: the permission catalogue beside the resolved
// grants, read under one lock for every page command.
class AccessAuthority {
  public:
    AccessAuthority(PermissionCatalogue catalogue, GrantTable grants)
        : catalogue_(std::move(catalogue)), grants_(std::move(grants)) {}

    AccessDecision decide(std::string_view command, std::string_view window,
                          std::string_view webview, const PageOrigin& origin) const {
        const std::lock_guard lock(mutex_);
        return AccessDecision{resolve_access(grants_, command, window, webview, origin),
                              catalogue_.has_manifest(app_manifest_key)};
    }

    const PermissionCatalogue& catalogue() const { return catalogue_; }
    const GrantTable& grants() const { return grants_; }

  private:
    mutable std::mutex mutex_;
    const PermissionCatalogue catalogue_;
    const GrantTable grants_;
};

}  // namespace vemmel
