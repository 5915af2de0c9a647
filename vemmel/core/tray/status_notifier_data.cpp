/*
 * Turns tray data into the plain values a StatusNotifierItem publishes: icon pixels reordered from
 * RGBA to ARGB bytes, a flat list of menu entries numbered from 1, and the bus name built from a
 * process id and a serial. Each function works on its argument alone and shares no state with the
 * others.
 */
#include "status_notifier_data.h"

#include <cstddef>

namespace vemmel::detail {

std::vector<std::uint8_t> argb32_network_order(ImageView image) {
    const auto pixels =
        static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    std::vector<std::uint8_t> argb;
    // A zero or negative size, or fewer than width × height × 4 bytes, gives an empty pixmap
    // instead of a read past the end; bytes beyond that count are ignored.
    if (image.width <= 0 || image.height <= 0 || image.rgba.size() < pixels * 4) {
        return argb;
    }
    argb.resize(pixels * 4);
    for (std::size_t i = 0; i < pixels; ++i) {
        const auto* rgba = &image.rgba[i * 4];
        // Alpha moves to the front: a pixel stored as R,G,B,A = 10,20,30,255 comes out as
        // 255,10,20,30.
        argb[i * 4 + 0] = rgba[3];
        argb[i * 4 + 1] = rgba[0];
        argb[i * 4 + 2] = rgba[1];
        argb[i * 4 + 3] = rgba[2];
    }
    return argb;
}

std::vector<DbusmenuEntry> dbusmenu_layout(const MenuData& menu) {
    std::vector<DbusmenuEntry> entries;
    int next_id = 1;
    for (const auto& item : menu.items) {
        DbusmenuEntry entry;
        entry.id = next_id++;
        entry.item_id = item.id;
        entry.label = item.text;
        entry.enabled = item.enabled;
        entry.checkmark = item.kind == MenuItemKind::Check;
        // Only a check item can be on: a normal item with checked set still reports 0.
        entry.toggle_state = entry.checkmark && item.checked ? 1 : 0;
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::string status_notifier_bus_name(long long pid, int serial) {
    return "org.kde.StatusNotifierItem-" + std::to_string(pid) + "-" + std::to_string(serial);
}

}  // namespace vemmel::detail
