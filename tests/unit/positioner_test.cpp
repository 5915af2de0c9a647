/*
 * Checks centered_position and placed_position, which compute a window's top-left corner on a
 * Monitor, given as position and size, from the window's outer Size. The arithmetic is 32-bit and
 * wraps rather than overflowing. Centring halves the monitor and the window separately and
 * truncates each half, and the edge placements use the same centre for their other axis.
 */
#include "vemmel/positioner.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace vemmel {
namespace {

TEST(CenteredPosition, HalvesMonitorAndWindowSeparatelyTruncatingEachHalf) {
    struct Case {
        Monitor monitor;
        Size outer;
        Position expected;
    };
    // Trace of the first case: x = 0 + 1366/2 − 616/2 = 683 − 308 = 375, y = 768/2 − 469/2 = 384 −
    // 234 = 150. In the last case the larger window gives 400 − 500 = −100.
    const Case cases[] = {
        {{{0, 0}, {1366, 768}}, {616, 469}, {375, 150}},
        {{{-1920, 0}, {1920, 1080}}, {616, 469}, {-1268, 306}},
        // 1365/2 = 682 and 617/2 = 308, not (1365 - 617)/2 = 374.
        {{{0, 0}, {1365, 767}}, {617, 469}, {374, 149}},
        {{{100, -200}, {801, 601}}, {1, 1}, {500, 100}},
        // A window larger than its monitor starts before the monitor's edge.
        {{{0, 0}, {800, 600}}, {1001, 701}, {-100, -50}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(centered_position(c.monitor, c.outer), c.expected)
            << c.monitor.size.width << "x" << c.monitor.size.height;
    }
}

TEST(CenteredPosition, WrapsAround32BitsInsteadOfOverflowing) {
    constexpr auto max = std::numeric_limits<std::int32_t>::max();
    const Monitor monitor{{max, 0}, {4, 4}};
    // x = max + 4/2 − 0 wraps to min + 1, and y = 0 + 2 = 2.
    const auto position = centered_position(monitor, Size{0, 0});
    EXPECT_EQ(position.x, std::numeric_limits<std::int32_t>::min() + 1);
    EXPECT_EQ(position.y, 2);
}

TEST(PlacedPosition, PutsEdgesFlushWithTheMonitorAndCentresAsTheCentring) {
    const Monitor monitor{{-1920, 10}, {1921, 1081}};
    const Size outer{617, 470};
    // The centre comes from centered_position itself, so these cases test only that edges reuse
    // it.
    const auto centre = centered_position(monitor, outer);
    struct Case {
        WindowPlacement placement;
        Position expected;
    };
    // The far edges are origin + monitor size − window size: −1920 + 1921 − 617 = −616 and 10 +
    // 1081 − 470 = 621.
    const Case cases[] = {
        {WindowPlacement::TopLeft, {-1920, 10}},
        {WindowPlacement::TopRight, {-616, 10}},
        {WindowPlacement::BottomLeft, {-1920, 621}},
        {WindowPlacement::BottomRight, {-616, 621}},
        {WindowPlacement::TopCenter, {centre.x, 10}},
        {WindowPlacement::BottomCenter, {centre.x, 621}},
        {WindowPlacement::LeftCenter, {-1920, centre.y}},
        {WindowPlacement::RightCenter, {-616, centre.y}},
        {WindowPlacement::Center, centre},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(placed_position(monitor, outer, c.placement), c.expected)
            << static_cast<int>(c.placement);
    }
}

TEST(PlacedPosition, WrapsAround32BitsAtTheFarEdges) {
    constexpr auto max = std::numeric_limits<std::int32_t>::max();
    // max + 2 − 0 on both axes wraps to min + 1.
    const Monitor monitor{{max, max}, {2, 2}};
    EXPECT_EQ(placed_position(monitor, Size{0, 0}, WindowPlacement::BottomRight),
              (Position{std::numeric_limits<std::int32_t>::min() + 1,
                        std::numeric_limits<std::int32_t>::min() + 1}));
}

}  // namespace
}  // namespace vemmel
