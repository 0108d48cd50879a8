// Presenting the back buffer in a window (SDL's dummy video driver): an
// unchanged frame is not presented again, and the game's own scaling shows
// exactly what plain nearest-pixel scaling of the picture shows.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fresh_start.h"
#include "platform/pixels/blit.h"
#include "platform/display.h"
#include "platform/pixels/display_objects.h"
#include "session/session.h"
#include "platform/desktop/platform_state.h"
#include "platform/present.h"
#include "platform/window.h"
#include "platform/desktop/window_fit.h"
#include "session/devices.h"

namespace {

// The real window, display and back buffer of a live run, on the dummy driver.
struct LiveDisplay {
    // The constructor fills these four in order, and the destructor releases primary, display and
    // window in the reverse order before it stops the session. The back buffer is reached through
    // primary and is not released on its own.
    plat::Window* window = nullptr;
    plat::Display* display = nullptr;
    plat::Surface* primary = nullptr;
    plat::Surface* back = nullptr;
    LiveDisplay(int width, int height, bool rgb555 = false) {
        // SDL reads this variable when its video part starts, so it has to be set before the
        // session is.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        session::LaunchOptions o;
        o.windowed = true;
        const char* why = "";
        // A constructor cannot use gtest's ASSERT macros, which return from the function, so a
        // failure here is recorded and the set-up goes on.
        EXPECT_TRUE(session::StartSession(o, &why)) << why;
        window = session::CreateMainWindow("present test");
        SDL_SetWindowSize(plat::CurrentSdlWindow(), width, height);
        display = plat::CreateDisplayDevice(window, rgb555);
        EXPECT_TRUE(plat::SetDisplayMode(display, 640, 480, 16));
        primary = plat::CreatePrimarySurface(display);
        back = plat::GetBackBuffer(primary);
    }
    // Leaves the platform headless again, as the in-process game tests expect it.
    ~LiveDisplay() {
        plat::ReleaseSurface(primary);
        plat::ReleaseDisplayDevice(display);
        plat::DestroyMainWindow(window);
        session::StopSession();
        session::LaunchOptions headless;
        headless.headless = true;
        const char* why = "";
        session::StartSession(headless, &why);
    }
    // The same seed gives the same picture again. Each pixel takes the upper 16 bits of the
    // generator's state, because the low bits of such a generator repeat after a short cycle.
    void Fill(uint32_t seed) {
        for (uint16_t& p : back->pixels) {
            seed = seed * 1664525u + 1013904223u;
            p = uint16_t(seed >> 16);
        }
    }
    // The count belongs to the platform, not to this object, so the tests compare it with an
    // earlier reading and never with a fixed number.
    uint64_t Presents() const { return plat::PresentedFrameCount(); }
};

// What the window must show, worked out the plain way: the largest 4:3 that
// fits, centred, each window pixel the picture pixel under its centre,
// colours by SDL's own converter; black elsewhere.
std::string FirstDifference(const LiveDisplay& d) {
    // Asked for anew at each call, since SDL's window surface is no longer valid once the window
    // has been resized.
    SDL_Surface* shown = SDL_GetWindowSurface(plat::CurrentSdlWindow());
    if (!shown) return "no window pixels";
    const int W = shown->w, H = shown->h;
    int pw = W, ph = W * 3 / 4;
    // Wider than 4:3 means the height decides. 1000x600 gives 3000 > 2400, so the picture is
    // 800x600; 700x900 gives 2100 < 3600, so the width decides and it stays 700x525.
    if (int64_t(W) * 3 > int64_t(H) * 4) {
        ph = H;
        pw = H * 4 / 3;
    }
    // An odd remainder rounds down, which puts the spare line below or to the right: 900 - 525 =
    // 375 leaves 187 above and 188 below.
    const int px = (W - pw) / 2, py = (H - ph) / 2;
    std::vector<uint32_t> colours(640 * 480);
    SDL_ConvertPixels(640, 480, d.back->rgb555 ? SDL_PIXELFORMAT_RGB555 : SDL_PIXELFORMAT_RGB565,
                      d.back->pixels.data(), 640 * 2, shown->format->format, colours.data(), 640 * 4);
    const uint32_t black = SDL_MapRGB(shown->format, 0, 0, 0);
    for (int y = 0; y < H; ++y) {
        // Rows are found by the pitch, which is in bytes and may be more than the width needs.
        // Reading them as uint32_t relies on the window having 32-bit pixels.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(shown->pixels) +
                                                            size_t(y) * (size_t)shown->pitch);
        for (int x = 0; x < W; ++x) {
            uint32_t want = black;
            if (x >= px && x < px + pw && y >= py && y < py + ph) {
                // The centre of window pixel i is i + 1/2, doubled here to stay in whole numbers.
                // With pw = 800, i = 1 gives 1920 / 1600 = 1, and the last, i = 799, gives 639, so
                // the index stays inside the picture.
                const int sx = int((2 * int64_t(x - px) + 1) * 640 / (2 * int64_t(pw)));
                const int sy = int((2 * int64_t(y - py) + 1) * 480 / (2 * int64_t(ph)));
                want = colours[size_t(sy) * 640 + size_t(sx)];
            }
            // Stops at the first wrong pixel and names its place; an empty result means the whole
            // window matched, bars included.
            if (row[x] != want)
                return "at " + std::to_string(x) + "," + std::to_string(y) + " of " + std::to_string(W) + "x" +
                       std::to_string(H);
        }
    }
    return "";
}

// Two things are checked side by side: the frame counter tells whether a flip presented at all,
// and FirstDifference tells whether the window then holds the right pixels.
TEST(Present, AnUnchangedFrameIsNotPresentedAgainUntilTheWindowIsExposedOrResized) {
    LiveDisplay d(1280, 960);
    ASSERT_TRUE(plat::PresentsIntoWindowPixels(d.display));
    d.Fill(1);
    const uint64_t start = d.Presents();
    ASSERT_TRUE(plat::Flip(d.primary));
    EXPECT_EQ(d.Presents(), start + 1);
    EXPECT_EQ(FirstDifference(d), "");
    plat::Flip(d.primary);
    plat::Flip(d.primary);
    EXPECT_EQ(d.Presents(), start + 1) << "the same frame again";

    struct Change {
        const char* name;
        size_t pixel;
    };
    // The two ends and the middle of the buffer would catch a comparison of frames that starts
    // late, stops early or skips a part.
    for (const Change& c : {Change{"the first pixel", 0}, Change{"one in the middle", 640 * 240 + 320},
                            Change{"the last pixel", 640 * 480 - 1}}) {
        const uint64_t before = d.Presents();
        d.back->pixels[c.pixel] ^= 1;  // the lowest bit of blue
        plat::Flip(d.primary);
        EXPECT_EQ(d.Presents(), before + 1) << c.name;
        EXPECT_EQ(FirstDifference(d), "") << c.name;
        plat::Flip(d.primary);
        EXPECT_EQ(d.Presents(), before + 1) << c.name << ", then unchanged";
    }

    // Exposed: what the window showed may be gone, so it is presented again.
    SDL_Event expose{};
    expose.type = SDL_WINDOWEVENT;
    expose.window.event = SDL_WINDOWEVENT_EXPOSED;
    // The event has to name this window by its ID, as a real one from the window system would.
    expose.window.windowID = SDL_GetWindowID(plat::CurrentSdlWindow());
    SDL_PushEvent(&expose);
    uint64_t before = d.Presents();
    plat::Flip(d.primary);
    EXPECT_EQ(d.Presents(), before + 1) << "exposed";

    // At 1000x600 the picture is 800x600 with a bar of 100 pixels on each side, so the comparison
    // now covers bars as well.
    SDL_SetWindowSize(plat::CurrentSdlWindow(), 1000, 600);
    before = d.Presents();
    plat::Flip(d.primary);
    EXPECT_EQ(d.Presents(), before + 1) << "resized";
    EXPECT_EQ(FirstDifference(d), "") << "resized";
    plat::Flip(d.primary);
    EXPECT_EQ(d.Presents(), before + 1) << "resized, then unchanged";

    // After an expose the whole window is painted again, the bars too.
    SDL_Surface* shown = SDL_GetWindowSurface(plat::CurrentSdlWindow());
    ASSERT_NE(shown, nullptr);
    // Painting over the whole surface spoils the bars too. The back buffer has not changed since
    // the last flip, so only the expose can bring the right pixels back.
    SDL_FillRect(shown, nullptr, SDL_MapRGB(shown->format, 200, 100, 50));
    SDL_PushEvent(&expose);
    plat::Flip(d.primary);
    EXPECT_EQ(FirstDifference(d), "") << "exposed with bars";
    // Takes whatever the test left in SDL's queue out of it, so that no later reader of events
    // meets it.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

TEST(Present, TheGamesOwnScalingShowsWhatPlainNearestPixelScalingShows) {
    struct Size {
        int w, h;
    };
    // Whole multiples (each with its own way of widening rows), and sizes that are none.
    const Size sizes[] = {{640, 480},  {1280, 960}, {1920, 1440}, {2560, 1920}, {1000, 600},
                          {700, 900},  {1366, 768}, {333, 250},   {641, 481}};
    for (const Size& s : sizes) {
        LiveDisplay d(s.w, s.h);
        ASSERT_TRUE(plat::PresentsIntoWindowPixels(d.display));
        // The seed comes from the size, so each size shows a picture of its own: 640x480 starts
        // from 4960.
        d.Fill(uint32_t(s.w * 7 + s.h));
        plat::Flip(d.primary);
        EXPECT_EQ(FirstDifference(d), "") << s.w << "x" << s.h;
    }
}

// Frames that change a little, as play changes them: the window is handed
// only the tiles that changed, and shows exactly what the plain scaling of
// the whole frame shows, on every path, in both pixel formats, at whole
// multiples and at sizes that are none.
class PresentPaths : public FreshStart {};

// One live display serves all the paths of a format and size. Each path starts with a wholly new
// picture, then takes the changes one by one on top of each other, so a tile missed in one step
// would still be wrong in the comparison that follows.
TEST_F(PresentPaths, EveryPathAndFormatShowsWhatPlainScalingShowsWholeAndTileByTile) {
    struct Size {
        int w, h;
    };
    const Size sizes[] = {{640, 480}, {1280, 960}, {1920, 1440}, {1000, 600}, {333, 250}};
    struct Change {
        const char* name;
        // Right and bottom are exclusive: {639, 479, 640, 480} is a single pixel, and {15, 7, 18,
        // 10} covers columns 15 to 17 and rows 7 to 9.
        plat::Rect area;
    };
    const Change changes[] = {
        {"the top-left pixel", {0, 0, 1, 1}},
        {"the bottom-right pixel", {639, 479, 640, 480}},
        {"across four tiles", {15, 7, 18, 10}},
        {"a sprite at the bottom-right edge", {600, 440, 640, 480}},
        {"one whole column", {320, 0, 321, 480}},
        {"one whole row", {0, 100, 640, 101}},
        {"two sprites in one row of tiles", {40, 200, 72, 232}},
        {"particles", {0, 0, 0, 0}},
    };
    const plat::PixelPath paths[] = {plat::PixelPath::kPlain, plat::PixelPath::kSse2, plat::PixelPath::kAvx2,
                                     plat::PixelPath::kAvx512};
    // The chosen path is a setting of the platform and outlives each LiveDisplay, so it is
    // remembered here and put back at the end.
    const plat::PixelPath was = plat::CurrentPixelPath();
    for (bool rgb555 : {false, true})
        for (const Size& s : sizes) {
            LiveDisplay d(s.w, s.h, rgb555);
            ASSERT_TRUE(plat::PresentsIntoWindowPixels(d.display));
            uint32_t seed = uint32_t(s.w + s.h);
            // Keeps the upper 24 bits, enough to reach each of the 307200 pixels when reduced by
            // the picture's size.
            auto next = [&] {
                seed = seed * 1664525u + 1013904223u;
                return seed >> 8;
            };
            for (plat::PixelPath path : paths) {
                if (!plat::SetPixelPath(path)) continue;
                const std::string name = std::string(rgb555 ? "5-5-5" : "5-6-5") + ", " + std::to_string(s.w) + "x" +
                                         std::to_string(s.h) + ", path " + std::to_string(int(path));
                d.Fill(next());
                plat::Flip(d.primary);
                ASSERT_EQ(FirstDifference(d), "") << name << ", every pixel new";
                for (const Change& c : changes) {
                    // An area whose right edge is 0 would be empty, so it serves as the mark for
                    // scattered single pixels.
                    if (c.area.right == 0) {
                        for (int i = 0; i < 200; ++i) d.back->pixels[next() % (640 * 480)] ^= uint16_t(next() | 1);
                    } else {
                        // Setting the lowest bit keeps the mask from being 0, so every pixel of
                        // the area really changes and the flip has something to present.
                        for (int y = c.area.top; y < c.area.bottom; ++y)
                            for (int x = c.area.left; x < c.area.right; ++x)
                                d.back->pixels[size_t(y) * 640 + size_t(x)] ^= uint16_t(next() | 1);
                    }
                    const uint64_t before = d.Presents();
                    plat::Flip(d.primary);
                    // However many tiles a change touches, the flip counts as one presented frame.
                    EXPECT_EQ(d.Presents(), before + 1) << name << ", " << c.name;
                    ASSERT_EQ(FirstDifference(d), "") << name << ", " << c.name;
                }
            }
        }
    plat::SetPixelPath(was);
}

TEST(Present, ThePictureIsTheLargestFourThreeThatFitsCentred) {
    struct Case {
        int w, h;
        plat::PictureLayout want;
    };
    // The sums round down: 1366x768 gives a width of 768 * 4 / 3 = 1024 and a left bar of 342 / 2
    // = 171. A 1x1 window gives a height of 3 / 4 = 0, so an empty picture is a valid answer.
    const Case cases[] = {{640, 480, {0, 0, 640, 480}},        {1920, 1080, {240, 0, 1440, 1080}},
                          {1400, 960, {60, 0, 1280, 960}},     {700, 900, {0, 187, 700, 525}},
                          {1366, 768, {171, 0, 1024, 768}},    {1, 1, {0, 0, 1, 0}}};
    for (const Case& c : cases) {
        const plat::PictureLayout l = plat::LayoutPicture(c.w, c.h, 640, 480);
        EXPECT_EQ(l.x, c.want.x) << c.w << "x" << c.h;
        EXPECT_EQ(l.y, c.want.y) << c.w << "x" << c.h;
        EXPECT_EQ(l.w, c.want.w) << c.w << "x" << c.h;
        EXPECT_EQ(l.h, c.want.h) << c.w << "x" << c.h;
    }
}

TEST(WindowFit, TheWindowIsTheLargestWholeMultipleWhoseFrameFitsCentredInTheUsableArea) {
    struct Case {
        const char* name;
        plat::WindowPlace area;
        plat::WindowFrame frame;
        plat::WindowPlace want;
    };
    // The expected places are those of the picture area, inside the frame. For the laptop the
    // framed height is 480 + 25 = 505; (768 - 505) / 2 = 131 is the frame's top, and 20 more for
    // the title bar gives y = 151.
    const plat::WindowFrame none{}, openbox{20, 1, 5, 1};
    // Below one whole multiple the window shrinks to the 4:3 that fits, 560x420 in 600x420, but
    // not under 320x240: the tiny area gets that size at its own corner, though it does not fit.
    const Case cases[] = {
        {"laptop", {0, 0, 1366, 768}, openbox, {363, 151, 640, 480}},
        {"laptop with a panel at the top", {0, 28, 1366, 740}, openbox, {363, 165, 640, 480}},
        {"full HD", {0, 0, 1920, 1080}, openbox, {320, 67, 1280, 960}},
        {"exactly twice, no frame", {0, 0, 1280, 960}, none, {0, 0, 1280, 960}},
        {"twice but for the frame", {0, 0, 1280, 1024}, openbox, {320, 279, 640, 480}},
        {"4K", {0, 0, 3840, 2160}, openbox, {640, 127, 2560, 1920}},
        {"a second screen to the right", {1920, 0, 1366, 768}, none, {2283, 144, 640, 480}},
        {"smaller than the picture", {0, 0, 600, 420}, none, {20, 0, 560, 420}},
        {"tiny", {0, 0, 200, 100}, none, {0, 0, 320, 240}},
    };
    for (const Case& c : cases) {
        const plat::WindowPlace p = plat::FitWindow(c.area, c.frame);
        EXPECT_EQ(p.x, c.want.x) << c.name;
        EXPECT_EQ(p.y, c.want.y) << c.name;
        EXPECT_EQ(p.w, c.want.w) << c.name;
        EXPECT_EQ(p.h, c.want.h) << c.name;
    }
}

}  // namespace
