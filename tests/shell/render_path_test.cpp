// The render path's pure parts: the environment's choice and the software renderer names.

#include <gtest/gtest.h>

#include "lib/app/dotenv.hpp"
#include "shell/render_path.hpp"

namespace kivoro::shell {
namespace {

TEST(RenderPath, EnvironmentNamesOnlyTheTwoPaths) {
    EXPECT_EQ(render_path_from_env("low-power"), RenderPath::low_power);
    EXPECT_EQ(render_path_from_env("full"), RenderPath::full);
    // The match is exact: an underscore, capitals or a trailing blank give no choice, not the
    // nearest path.
    for (const char* other : {"", "low_power", "FULL", "gpu", "low-power "}) {
        EXPECT_EQ(render_path_from_env(other), std::nullopt) << other;
    }
}

TEST(RenderPath, ADotenvMayChooseThePath) {
    // The variable must be among the names a dotenv file may set; otherwise a choice written there
    // would not be accepted.
    EXPECT_TRUE(is_dotenv_variable(kRenderVariable));
}

TEST(RenderPath, SoftwareRenderersAreKnownByName) {
    struct Case {
        const char* renderer;
        bool software;
    };
    // The AMD entry is hardware although its name mentions LLVM, so that word alone cannot be the
    // mark of a software renderer; llvmpipe can.
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Google SwiftShader", true},
        {"Mesa DRI Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)", false},
        {"NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
        {"GDI Generic", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_software_renderer(c.renderer), c.software) << c.renderer;
}

}  // namespace
}  // namespace kivoro::shell
