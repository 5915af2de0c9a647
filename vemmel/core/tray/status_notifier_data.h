#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vemmel/image.h"
#include "vemmel/menu.h"

// What a StatusNotifierItem and its exported menu publish, as plain data;
// the GTK backend only packs it into D-Bus values.
namespace vemmel::detail {

// The pixels as a StatusNotifierItem pixmap wants them: ARGB32 in network
// byte order (A, R, G, B per pixel), rows top to bottom.
std::vector<std::uint8_t> argb32_network_order(ImageView image);

// One child of the exported menu's root, with its com.canonical.dbusmenu
// properties.
struct DbusmenuEntry {
    int id = 0;  // 1, 2, ... in display order; 0 is the root
    std::string item_id;
    std::string label;
    bool enabled = true;
    bool checkmark = false;  // toggle-type "checkmark"
    int toggle_state = 0;    // 0 off, 1 on; only for check items

    bool operator==(const DbusmenuEntry&) const = default;
};

std::vector<DbusmenuEntry> dbusmenu_layout(const MenuData& menu);

// The bus name an item owns: org.kde.StatusNotifierItem-<pid>-<n>.
std::string status_notifier_bus_name(long long pid, int serial);

}  // namespace vemmel::detail
