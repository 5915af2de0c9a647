#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "app_state.h"
#include "config.h"
#include "lib.h"
#include "page_load.h"
#include "testing/memory_backend.h"

namespace velstrand::testing {

// The program as `run` assembles it, on a fresh in-memory platform, after its
// loop has created window "main" and run set-up. Table tests call SetUp()
// again for a fresh program per case.
class ProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SET_UP_DONE = false;
        backend = std::make_shared<vemmel::testing::MemoryBackend>();
        auto builder = make_builder();
        builder.backend(backend);
        auto built = std::move(builder).build(make_context());
        ASSERT_TRUE(built.ok()) << built.error().text;
        app.emplace(std::move(built).value());
        ASSERT_EQ(app->run(), vemmel::testing::MemoryBackend::idle_exit_code);
        // The loop has run out of work; platform events still reach the
        // application, as they would from a loop that keeps turning.
        backend->set_events(&app->handle().state());
    }
    void TearDown() override { SET_UP_DONE = false; }

    vemmel::testing::MemoryWindow& main() { return backend->window("main"); }
    void load(const std::string& url,
              vemmel::PageLoadInfo::Phase phase = vemmel::PageLoadInfo::Phase::Started) {
        backend->deliver_page_load("main", url, phase);
    }
    vemmel::AppShell shell() const { return app->handle(); }

    std::shared_ptr<vemmel::testing::MemoryBackend> backend;
    std::optional<vemmel::Application> app;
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
