// Frames handed to X tile by tile, as the game's own scaling hands them,
// show in the window exactly as whole presents of the same frames do: both
// read back from an Xvfb of the test's own, at whole multiples of the
// picture and at a size that is none.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "fresh_start.h"
#include "headless_run.h"
#include "live_run.h"
#include "platform/display.h"
#include "platform/pixels/display_objects.h"
#include "platform/desktop/platform_state.h"
#include "platform/present.h"
#include "platform/window.h"
#include "platform/desktop/window_events.h"
#include "session/devices.h"
#include "session/session.h"

// LeakSanitizer: SDL on X11 opens a D-Bus connection whose buffers libdbus
// keeps to the end (tests/live_display.supp says the same for the game's live
// runs); this is the test that runs SDL on a real display in this process.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

class PartialPresent : public FreshStart {};

// The first pixel where two shots differ, or "".
std::string Difference(const Shot& a, const Shot& b) {
    if (a.width != b.width || a.height != b.height)
        return std::to_string(a.width) + "x" + std::to_string(a.height) + " against " + std::to_string(b.width) +
               "x" + std::to_string(b.height);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (!(a.at(x, y) == b.at(x, y))) return "at " + std::to_string(x) + "," + std::to_string(y);
    return "";
}

TEST_F(PartialPresent, XShowsWhatAWholePresentOfTheSameFrameShows) {
    XServer x(2000, 1500, false);
    ASSERT_TRUE(x.ok);
    setenv("DISPLAY", x.display.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);  // the game's own scaling on any machine
    // Everything of SDL's goes before the X server does.
    struct Live {
        plat::Window* window = nullptr;
        plat::Display* display = nullptr;
        plat::Surface* primary = nullptr;
        ~Live() {
            plat::ReleaseSurface(primary);
            plat::ReleaseDisplayDevice(display);
            plat::DestroyMainWindow(window);
            session::StopSession();
        }
    } live;
    session::LaunchOptions o;
    o.windowed = true;
    const char* why = "";
    ASSERT_TRUE(session::StartSession(o, &why)) << why;
    live.window = session::CreateMainWindow("partial present test");
    ASSERT_NE(live.window, nullptr);
    live.display = plat::CreateDisplayDevice(live.window);
    ASSERT_TRUE(plat::SetDisplayMode(live.display, 640, 480, 16));
    plat::Surface* primary = live.primary = plat::CreatePrimarySurface(live.display);
    plat::Surface* back = plat::GetBackBuffer(primary);
    ASSERT_TRUE(plat::PresentsIntoWindowPixels(live.display));
    std::string id;
    ASSERT_TRUE(WaitUntil([&] {
        std::istringstream(x.Run("xdotool search --name 'partial present test'")) >> id;
        return !id.empty();
    }, 10));

    uint32_t seed = 5;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    auto change = [&](int left, int top, int right, int bottom) {
        for (int y = top; y < bottom; ++y)
            for (int px = left; px < right; ++px) back->pixels[size_t(y) * 640 + size_t(px)] ^= uint16_t(next() | 1);
    };
    struct Size {
        int w, h;
    };
    const auto shotPath = MakeTempDir("partial") / "shot.ppm";
    for (const Size& s : {Size{640, 480}, Size{1280, 960}, Size{1920, 1440}, Size{1000, 600}}) {
        const std::string name = std::to_string(s.w) + "x" + std::to_string(s.h);
        SDL_SetWindowSize(plat::CurrentSdlWindow(), s.w, s.h);
        ASSERT_TRUE(WaitUntil([&] {
            SDL_PumpEvents();
            const Geometry g = WindowGeometry(x, id);
            int w = 0, h = 0;
            SDL_GetWindowSize(plat::CurrentSdlWindow(), &w, &h);
            return g.w == s.w && g.h == s.h && w == s.w && h == s.h;
        }, 10)) << name;
        for (uint16_t& p : back->pixels) p = uint16_t(next());
        plat::Flip(primary);  // a new size: the whole window
        // Sprites, particles and text, frame after frame, each frame only its tiles.
        const uint64_t before = plat::PresentedFrameCount();
        for (int frame = 0; frame < 12; ++frame) {
            const int left = int(next() % 600), top = int(next() % 440);
            change(left, top, left + 32, top + 32);
            for (int i = 0; i < 40; ++i) {
                const int px = int(next() % 640), py = int(next() % 480);
                change(px, py, px + 1, py + 1);
            }
            change(0, 0, 1, 1);
            change(639, 479, 640, 480);
            change(0, 470 - frame, 640, 471 - frame);
            plat::Flip(primary);
        }
        ASSERT_EQ(plat::PresentedFrameCount(), before + 12) << name;
        const Shot tiles = ShootWindow(x, id, shotPath);
        plat::PresentAgain();
        plat::Flip(primary);
        const Shot whole = ShootWindow(x, id, shotPath);
        ASSERT_EQ(whole.width, s.w) << name;
        EXPECT_EQ(Difference(tiles, whole), "") << name;
    }
}

}  // namespace
