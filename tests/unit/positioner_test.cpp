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
    const auto position = centered_position(monitor, Size{0, 0});
    EXPECT_EQ(position.x, std::numeric_limits<std::int32_t>::min() + 1);
    EXPECT_EQ(position.y, 2);
}

}  // namespace
}  // namespace vemmel
