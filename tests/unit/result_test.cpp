#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "vemmel/result.h"

namespace {

TEST(Result, AskingASuccessForItsErrorFailsTheSameWayForValuesAndStatuses) {
    const vemmel::Result<std::string> value = std::string("answer");
    const vemmel::Status status = vemmel::success();
    EXPECT_THROW((void)value.error(), std::logic_error);
    EXPECT_THROW((void)status.error(), std::logic_error);
}

TEST(Result, FailuresCarryTheirText) {
    const vemmel::Result<int> value = vemmel::make_error("no value");
    const vemmel::Status status = vemmel::make_error("no status");
    EXPECT_EQ(value.error().text, "no value");
    EXPECT_EQ(status.error().text, "no status");
}

}  // namespace
