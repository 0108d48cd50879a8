// Which OpenGL drivers draw on the processor: by the names they give, never
// by the word LLVM alone (AMD's hardware drivers name it too).
#include <gtest/gtest.h>

#include "platform/renderer_choice.h"

namespace {

TEST(RendererChoice, TheProcessorsOwnDriversAreKnownByTheirNames) {
    struct Case {
        const char* device;
        bool onProcessor;
    };
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa DRI swrast", true},
        {"Google SwiftShader", true},
        {"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero)), SwiftShader driver)", true},
        {"GDI Generic", true},
        {"Software Rasterizer", true},
        {"Apple Software Renderer", true},
        {"zink (llvmpipe)", true},
        {"D3D12 (Microsoft Basic Render Driver)", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce RTX 3070/PCIe/SSE2", false},
        {"AMD Radeon RX 6700 XT (navi22, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"virgl (Mesa Intel(R) Xe Graphics (TGL GT2))", false},
        {"Apple M1", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(plat::DrawsOnProcessor(c.device), c.onProcessor) << c.device;
}

}  // namespace
