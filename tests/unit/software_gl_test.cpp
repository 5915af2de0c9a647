/*
 * Tests how software GL rendering is detected. gl_is_software decides from a GlSignals record,
 * whose fields are a render node, a GPU device with a driver of its own, and Mesa's
 * LIBGL_ALWAYS_SOFTWARE and GALLIUM_DRIVER variables. current_gl_signals fills that record from a
 * device folder and the environment.
 */
#include "software_gl.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace vemmel::detail {
namespace {

namespace fs = std::filesystem;

// A device with its own driver outweighs Mesa's variables. Otherwise LIBGL_ALWAYS_SOFTWARE set to
// 1, true or Yes means software, while 0, false or empty does not. GALLIUM_DRIVER counts only as
// llvmpipe or softpipe, and having neither kind of device means software.
TEST(SoftwareGl, IsSeenOnlyWhereMesaIsToldSoOrHasNoGpuToRenderOn) {
    struct Case {
        const char* what;
        GlSignals signals;
        bool software;
    };
    const Case cases[] = {
        {"a render node", {true, false, std::nullopt, std::nullopt}, false},
        {"no GPU device at all", {false, false, std::nullopt, std::nullopt}, true},
        {"only NVIDIA's own driver", {false, true, std::nullopt, std::nullopt}, false},
        {"LIBGL_ALWAYS_SOFTWARE=1", {true, false, "1", std::nullopt}, true},
        {"LIBGL_ALWAYS_SOFTWARE=Yes", {true, false, "Yes", std::nullopt}, true},
        {"LIBGL_ALWAYS_SOFTWARE=true", {true, false, "true", std::nullopt}, true},
        {"LIBGL_ALWAYS_SOFTWARE=0", {true, false, "0", std::nullopt}, false},
        {"LIBGL_ALWAYS_SOFTWARE=false", {true, false, "false", std::nullopt}, false},
        {"LIBGL_ALWAYS_SOFTWARE empty", {true, false, "", std::nullopt}, false},
        {"GALLIUM_DRIVER=llvmpipe", {true, false, std::nullopt, "llvmpipe"}, true},
        {"GALLIUM_DRIVER=softpipe", {true, false, std::nullopt, "softpipe"}, true},
        {"GALLIUM_DRIVER=zink", {true, false, std::nullopt, "zink"}, false},
        {"GALLIUM_DRIVER=d3d12 on WSL's device", {false, true, std::nullopt, "d3d12"}, false},
        {"Mesa's variables beside a driver of its own", {false, true, "1", "llvmpipe"}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gl_is_software(c.signals), c.software) << c.what;
    }
}

// Each test gets a new temporary folder with an empty dri subfolder, LIBGL_ALWAYS_SOFTWARE removed
// and GALLIUM_DRIVER set to llvmpipe, so the environment read is known. TearDown clears the
// variable and deletes the folder, ignoring errors.
class GlDevices : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp rewrites the XXXXXX inside the buffer, so the string holds the created folder's
        // name afterwards.
        std::string pattern = (fs::temp_directory_path() / "gl-devices-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        fs::create_directory(root / "dri");
        unsetenv("LIBGL_ALWAYS_SOFTWARE");
        setenv("GALLIUM_DRIVER", "llvmpipe", 1);
    }
    void TearDown() override {
        unsetenv("GALLIUM_DRIVER");
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    // Creates an empty file at a path relative to root.
    void make(const char* relative) const { std::ofstream(root / relative) << ""; }
    fs::path root;
};

TEST_F(GlDevices, AreReadFromTheDeviceFolderAndTheEnvironment) {
    make("dri/card0");
    auto signals = current_gl_signals(root);
    EXPECT_FALSE(signals.render_node) << "a card node alone renders nothing";
    EXPECT_FALSE(signals.gpu_device_of_own_driver);
    EXPECT_FALSE(signals.libgl_always_software);
    EXPECT_EQ(signals.gallium_driver, "llvmpipe");

    // A renderD node in dri counts as a render node, and nvidiactl at the root marks a device with
    // its own driver.
    make("dri/renderD128");
    make("nvidiactl");
    signals = current_gl_signals(root);
    EXPECT_TRUE(signals.render_node);
    EXPECT_TRUE(signals.gpu_device_of_own_driver);
}

// A missing folder gives no device signals rather than an error.
TEST_F(GlDevices, AreNoneWhereTheFolderIsMissing) {
    const auto signals = current_gl_signals(root / "missing");
    EXPECT_FALSE(signals.render_node);
    EXPECT_FALSE(signals.gpu_device_of_own_driver);
}

}  // namespace
}  // namespace vemmel::detail
