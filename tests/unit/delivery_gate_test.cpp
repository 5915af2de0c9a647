/*
 * Tests a gate that delivers callbacks at once while open and queues them while held. Holds nest
 * as a count, and only the release that brings the count back to zero runs the queued callbacks,
 * oldest first. Surplus releases are ignored. If a queued callback holds again, the callbacks
 * still waiting behind it stay queued until that new hold is released.
 */
#include "delivery_gate.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vemmel::detail {
namespace {

using ::testing::ElementsAre;

TEST(DeliveryGate, HoldsInOrderUntilTheLastReleaseAndPassesAtOnceWhenOpen) {
    DeliveryGate gate;
    std::vector<std::string> delivered;
    const auto record = [&](const std::string& what) {
        return [&delivered, what] { delivered.push_back(what); };
    };
    // No hold is outstanding yet, so this runs immediately and is already recorded before the
    // first hold.
    gate.pass(record("open"));
    gate.hold();
    gate.hold();  // a modal dialog inside another
    gate.pass(record("first"));
    gate.pass(record("second"));
    // Only one of the two holds is released, so the count is still one and both queued callbacks
    // wait.
    gate.release();
    EXPECT_THAT(delivered, ElementsAre("open"));
    gate.release();
    gate.release();  // one release too many changes nothing
    gate.pass(record("after"));
    EXPECT_THAT(delivered, ElementsAre("open", "first", "second", "after"));
}

TEST(DeliveryGate, ADeliveryThatHoldsAgainKeepsTheRestWaiting) {
    DeliveryGate gate;
    std::vector<std::string> delivered;
    gate.hold();
    // This callback runs during the release below and holds again, which stops the drain before
    // the next callback.
    gate.pass([&] {
        delivered.push_back("opens a dialog");
        gate.hold();
    });
    gate.pass([&] { delivered.push_back("waits for it"); });
    gate.release();
    EXPECT_THAT(delivered, ElementsAre("opens a dialog"));
    gate.release();
    EXPECT_THAT(delivered, ElementsAre("opens a dialog", "waits for it"));
}

}  // namespace
}  // namespace vemmel::detail
