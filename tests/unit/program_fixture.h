#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "config.h"
#include "lib.h"
#include "page_load.h"
#include "testing/memory_backend.h"
#include "testing/running_loop.h"

namespace velstrand::testing {

// The program as `run` assembles it, on a fresh in-memory platform, with its
// loop running: it has created window "main" and run set-up, and waits for
// the test's events. Table tests call SetUp() again for a fresh program per
// case.
class ProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        loop.reset();
        SET_UP_DONE = false;
        backend = std::make_shared<vemmel::testing::MemoryBackend>();
        auto builder = make_builder();
        builder.backend(backend);
        auto built = std::move(builder).build(make_context());
        ASSERT_TRUE(built.ok()) << built.error().text;
        app.emplace(std::move(built).value());
        loop.emplace(*app, backend);
        ASSERT_EQ(loop->exit_code(), std::nullopt);
    }
    void TearDown() override {
        loop.reset();
        SET_UP_DONE = false;
    }

    vemmel::testing::MemoryWindow& main() { return backend->window("main"); }
    void load(const std::string& url,
              vemmel::PageLoadInfo::Phase phase = vemmel::PageLoadInfo::Phase::Started) {
        backend->deliver_page_load("main", url, phase);
    }
    vemmel::AppShell shell() const { return app->handle(); }

    std::shared_ptr<vemmel::testing::MemoryBackend> backend;
    std::optional<vemmel::Application> app;
    std::optional<vemmel::testing::RunningLoop> loop;
};

// Fatal stops end the process; death tests fork it.
class ProgramDeathTest : public ProgramTest {
  protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        ProgramTest::SetUp();
    }
};

}  // namespace velstrand::testing
