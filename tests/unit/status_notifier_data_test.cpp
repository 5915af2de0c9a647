/*
 * Tests the data behind a tray item. argb32_network_order turns RGBA pixels into ARGB bytes,
 * dbusmenu_layout numbers menu items into entries, and status_notifier_bus_name builds the item's
 * bus name.
 */
#include "tray/status_notifier_data.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vemmel::detail {
namespace {

using ::testing::ElementsAre;

// Each four-byte pixel R G B A is rewritten as A R G B, so 10 20 30 40 becomes 40 10 20 30.
TEST(Argb32NetworkOrder, MovesAlphaInFrontOfEachPixel) {
    const std::vector<std::uint8_t> rgba{0x10, 0x20, 0x30, 0x40, 0xff, 0x00, 0x80, 0x00};
    const ImageView image{2, 1, rgba};
    EXPECT_THAT(argb32_network_order(image),
                ElementsAre(0x40, 0x10, 0x20, 0x30, 0x00, 0xff, 0x00, 0x80));
}

// A 2 × 2 image needs 16 bytes. Fifteen bytes give an empty answer, as does a 0 × 0 image, while
// 16 bytes give 16 back.
TEST(Argb32NetworkOrder, AnswersNothingForAnImageShorterThanItsSize) {
    const std::vector<std::uint8_t> rgba(15, 0);
    EXPECT_TRUE(argb32_network_order(ImageView{2, 2, rgba}).empty());
    EXPECT_TRUE(argb32_network_order(ImageView{0, 0, {}}).empty());
    EXPECT_EQ(argb32_network_order(ImageView{2, 2, std::vector<std::uint8_t>(16, 1)}).size(), 16u);
}

// Entries are numbered from 1 in list order. The fifth field is true for check items, and the last
// is 1 only for a checked one.
TEST(DbusmenuLayout, NumbersTheItemsInDisplayOrderWithTheirToggles) {
    MenuData menu;
    menu.items = {
        {"a", "甲", MenuItemKind::Plain, true, false, std::nullopt},
        {"m", "静音模式", MenuItemKind::Check, true, false, std::nullopt},
        {"c", "丙", MenuItemKind::Check, false, true, std::nullopt},
    };
    EXPECT_THAT(dbusmenu_layout(menu), ElementsAre(DbusmenuEntry{1, "a", "甲", true, false, 0},
                                                   DbusmenuEntry{2, "m", "静音模式", true, true, 0},
                                                   DbusmenuEntry{3, "c", "丙", false, true, 1}));
}

TEST(StatusNotifierBusName, NamesProcessAndSerial) {
    // The name joins a fixed prefix, the process id and the serial with dashes.
    EXPECT_EQ(status_notifier_bus_name(4242, 1), "org.kde.StatusNotifierItem-4242-1");
}

}  // namespace
}  // namespace vemmel::detail
