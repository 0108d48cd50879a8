// Which OpenGL drivers draw on the processor: by the names they give, never
// by the word LLVM alone (AMD's hardware drivers name it too); and what a
// window gets on an X server whose OpenGL is one of them.
#include <gtest/gtest.h>

#include <SDL.h>
#include <dlfcn.h>

#include <cstdlib>
#include <string>

#include "fresh_start.h"
#include "live_run.h"
#include "platform/desktop/renderer_choice.h"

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

// The renderer a window gets on an X server whose OpenGL is Mesa's llvmpipe
// (Xvfb's): made and asked as on a machine with a graphics card, it is let go
// for the game's own scaling, unless SDL_RENDER_DRIVER asks for it.
class RendererOnXvfb : public FreshStart {};

// Mesa's driver keeps a block from the first OpenGL context to the end; SDL
// unloads the driver with its context, and LeakSanitizer then finds the block
// with nothing left to hold it. Kept loaded, the driver holds it as it would.
void KeepMesasDriverLoaded() {
    for (const char* driver : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "swrast_dri.so"})
        if (dlopen(driver, RTLD_NOW | RTLD_NODELETE)) return;
}

// The line the choice gives, for a window on `display` with the hint as given.
std::string ChoiceFor(const char* renderDriver) {
    if (renderDriver) SDL_SetHint(SDL_HINT_RENDER_DRIVER, renderDriver);
    else SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
    SDL_Window* window = SDL_CreateWindow("renderer test", 0, 0, 640, 480, SDL_WINDOW_HIDDEN);
    if (!window) return std::string("no window: ") + SDL_GetError();
    char way[300] = "";
    SDL_Renderer* renderer = plat::ChooseRenderer(window, SDL_RENDERER_PRESENTVSYNC, way, sizeof way);
    const std::string said = std::string(renderer ? "kept: " : "dropped: ") + way;
    if (renderer) SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    return said;
}

TEST_F(RendererOnXvfb, ASoftwareOpenGlIsAskedAndLetGoAndAChosenOneStands) {
    XServer x(800, 600, false);
    ASSERT_TRUE(x.ok);
    setenv("DISPLAY", x.display.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_RENDER_DRIVER");
    KeepMesasDriverLoaded();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
    plat::AssumeGraphicsDevice(true);
    const std::string byDefault = ChoiceFor(nullptr);
    const std::string asked = ChoiceFor("opengl");
    plat::AssumeGraphicsDevice(false);
    SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);

    EXPECT_EQ(byDefault.rfind("dropped: own (SDL's opengl renderer would draw on the processor, on llvmpipe", 0), 0u)
        << byDefault;
    EXPECT_EQ(asked.rfind("kept: opengl on llvmpipe", 0), 0u) << asked;
    EXPECT_NE(asked.find("as SDL_RENDER_DRIVER asks"), std::string::npos) << asked;
}

}  // namespace
