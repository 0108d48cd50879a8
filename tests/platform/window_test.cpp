// The game on a desktop: the window's size and place, resizing, Alt+Enter,
// the pointer and focus, each under an X server of the test's own.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bmp_fixture.h"
#include "headless_run.h"
#include "live_run.h"

namespace {

// Tests that end the game and check how it ended keep OpenGL out: under the
// sanitizer its processor renderer leaves reports of its own at exit.
const EnvChanges kOwnScaling{{"SDL_RENDER_DRIVER", "software"}};

// Widths in pixels of what the window manager draws around the window; all 0 when it has reported
// nothing.
struct Frame {
    int left = 0, right = 0, top = 0, bottom = 0;
};

// The property lists left, right, top and bottom in that order after an equals sign. Where the
// window has no such property there is no equals sign to find, and the extents stay 0, which
// callers take as not framed yet.
Frame FrameExtents(const XServer& x, const std::string& window) {
    Frame f;
    const std::string out = x.Run("xprop -id " + window + " _NET_FRAME_EXTENTS");
    const size_t at = out.find('=');
    if (at != std::string::npos) std::sscanf(out.c_str() + at + 1, " %d, %d, %d, %d", &f.left, &f.right, &f.top, &f.bottom);
    return f;
}

// This is the state kept in the window's property, not its size. Callers that run without a window
// manager judge full screen by the geometry instead.
bool IsFullScreen(const XServer& x, const std::string& window) {
    return x.Run("xprop -id " + window + " _NET_WM_STATE").find("_NET_WM_STATE_FULLSCREEN") != std::string::npos;
}

// "free" when a client could take the pointer, "held" while the game holds it.
std::string Pointer(const XServer& x) {
    // The probe tries to take the pointer as another client would. Its trailing newlines are
    // dropped so that callers can compare the answer with a plain word.
    std::string s = x.Run(ProbeBinary() + " grab");
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
}

// For failure messages, in the form "640x480 at 363,151".
std::string Describe(const Geometry& g) {
    return std::to_string(g.w) + "x" + std::to_string(g.h) + " at " + std::to_string(g.x) + "," + std::to_string(g.y);
}

// Blank lines are skipped and the last other line is parsed. A file that is absent or empty gives
// a null value, which a caller can test for before it looks up fields.
nlohmann::json LastDump(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty()) last = line;
    return last.empty() ? nlohmann::json() : nlohmann::json::parse(last);
}

// The game's title screen, as the headless runner draws it.
Picture TitleScreen() {
    // The headless run writes the picture to a folder of its own, so the expected pixels come from
    // the game itself and not from a stored image.
    const auto path = MakeTempDir("title") / "title.bmp";
    ChildResult r = RunHeadless("at 5 shot " + path.string() + "\n");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return ReadBmp(path);
}

// The wanted size is that of the picture area alone, without the frame.
struct FitCase {
    int screenW, screenH;
    bool windowManager;
    int wantW, wantH;
};

TEST(Window, WindowedOpensAtTheLargestWholeMultipleThatFitsCentredAndWhollyOnScreen) {
    const FitCase cases[] = {
        {1366, 768, true, 640, 480},    // a laptop: 2x would not fit
        {1920, 1080, true, 1280, 960},
        {1280, 1024, true, 640, 480},   // 2x fits, but not with the window's frame
        {1366, 768, false, 640, 480},
    };
    // Each case has an X server and a game of its own, so no window place or state carries over to
    // the next.
    for (const FitCase& c : cases) {
        const std::string name = std::to_string(c.screenW) + "x" + std::to_string(c.screenH) +
                                 (c.windowManager ? " with openbox" : " bare");
        XServer x(c.screenW, c.screenH, c.windowManager);
        ASSERT_TRUE(x.ok) << name;
        LiveGame game(x, {"--windowed"});
        ASSERT_FALSE(game.window.empty()) << name << game.Output();
        Geometry g;
        Frame f;
        // The window is mapped, framed and moved at moments the test cannot know, so the whole
        // condition is read again until it holds. The last g and f stay outside the lambda for the
        // failure message.
        auto placed = [&] {
            g = WindowGeometry(x, game.window);
            f = FrameExtents(x, game.window);
            // Margins are measured from the outer edge of the frame to the edge of the screen.
            // Bare at 1366x768, a 640x480 window at 363,144 has 363 on both sides and 144 above
            // and below.
            const int left = g.x - f.left, right = c.screenW - (g.x + g.w + f.right);
            const int top = g.y - f.top, bottom = c.screenH - (g.y + g.h + f.bottom);
            // With a window manager a top extent above 0 is required, or a reading taken before
            // the frame was added could pass. Margins may differ by 1 because an odd remainder
            // cannot be halved: 263 splits into 131 and 132.
            return g.w == c.wantW && g.h == c.wantH && (!c.windowManager || f.top > 0) && left >= 0 &&
                   right >= 0 && top >= 0 && bottom >= 0 && std::abs(left - right) <= 1 &&
                   std::abs(top - bottom) <= 1;
        };
        EXPECT_TRUE(WaitUntil(placed, 10)) << name << ": " << Describe(g) << ", frame " << f.left << ","
                                           << f.right << "," << f.top << "," << f.bottom;
    }
}

// The OpenGL renderer makes SDL's window anew (even one let go, as on a
// machine whose OpenGL draws on the processor); the hints must survive that.
TEST(Window, TheWindowManagerMayResizeTheWindowDownToAQuarter) {
    // The cast gives both entries of the list one type, const char*, which the loop needs to
    // deduce it. Null stands for no renderer asked for.
    for (const char* renderer : {"opengl", static_cast<const char*>(nullptr)}) {
        const std::string name = renderer ? renderer : "as a player starts it";
        XServer x(1920, 1080, true);
        ASSERT_TRUE(x.ok);
        LiveGame game(x, {"--windowed"},
                      {{"SDL_RENDER_DRIVER", renderer ? std::optional<std::string>(renderer) : std::nullopt}});
        ASSERT_FALSE(game.window.empty()) << name << game.Output();
        std::string hints;
        int minW = 0, minH = 0;
        // The result of the wait is not looked at: if the hints never come, minW stays 0 and the
        // first check below fails with the text that was read.
        WaitUntil([&] {
            hints = x.Run("xprop -id " + game.window + " WM_NORMAL_HINTS");
            const size_t at = hints.find("minimum size:");
            return at != std::string::npos &&
                   std::sscanf(hints.c_str() + at, "minimum size: %d by %d", &minW, &minH) == 2;
        }, 10);
        EXPECT_GT(minW, 0) << name << hints;
        // On this screen the window opens at 1280x960, so 640x480 is a quarter of its area; the
        // smallest size allowed may be no larger than that.
        EXPECT_LE(minW, 640) << name << hints;
        EXPECT_LE(minH, 480) << name << hints;
        // SDL gives a window that may not be resized equal minimum and maximum sizes, so a maximum
        // here would mean that the window had lost its resizable state.
        EXPECT_EQ(hints.find("maximum size"), std::string::npos) << name << hints;
        // And the window manager does it.
        x.Run("xdotool windowsize " + game.window + " 800 500");
        Geometry g;
        EXPECT_TRUE(WaitUntil([&] {
            g = WindowGeometry(x, game.window);
            return g.w == 800 && g.h == 500;
        }, 10)) << name << ": " << Describe(g);
    }
}

// The renderer a player gets: never an OpenGL that draws on the processor (an
// Xvfb's is llvmpipe, or another of its kind), unless SDL_RENDER_DRIVER asks
// for it; the game says which with --verbose.
TEST(Window, AsAPlayerStartsItTheGameScalesItselfAndARendererAskedForStands) {
    // `says` is the start of the expected line, up to where the details begin that depend on the
    // machine.
    struct Case {
        const char* name;
        EnvChanges env;
        const char* says;
        bool asked;  // the renderer is the one SDL_RENDER_DRIVER asks for
    };
    const Case cases[] = {
        {"as a player starts it", {{"SDL_RENDER_DRIVER", std::nullopt}}, "lopstrike: renderer: own (", false},
        {"SDL_RENDER_DRIVER=opengl", {{"SDL_RENDER_DRIVER", "opengl"}}, "lopstrike: renderer: opengl ", true},
        {"SDL_RENDER_DRIVER=software", {{"SDL_RENDER_DRIVER", "software"}}, "lopstrike: renderer: own (", false},
    };
    for (const Case& c : cases) {
        XServer x(1920, 1080, false);
        ASSERT_TRUE(x.ok) << c.name;
        LiveGame game(x, {"--windowed", "--verbose"}, c.env);
        ASSERT_FALSE(game.window.empty()) << c.name << game.Output();
        // Each match overwrites the one before, so the last choice reported is the one checked;
        // rfind with position 0 tests only the start of the line.
        std::string line;
        std::istringstream out(game.Output());
        for (std::string l; std::getline(out, l);)
            if (l.rfind("lopstrike: renderer: ", 0) == 0) line = l;
        EXPECT_EQ(line.rfind(c.says, 0), 0u) << c.name << ": " << game.Output();
        // The remark has to be there when the renderer was asked for and absent otherwise. The
        // software case sets the variable as well, yet ends at the game's own scaling and must not
        // carry it.
        EXPECT_EQ(line.find("as SDL_RENDER_DRIVER asks") != std::string::npos, c.asked) << c.name << ": " << line;
    }
}

// 5-6-5 of a shown colour: what the picture held, whatever its widening to 8 bits.
uint16_t Stored(Rgb c) { return To565(c); }

struct PictureCheck {
    const char* name;
    EnvChanges env;
    bool ownScaling;  // the game's own scaling is checked pixel for pixel at every size
};

TEST(Window, AResizedWindowKeepsTheFourThreePictureWithBlackBars) {
    // The title screen is drawn once without a window and serves as the expected picture for every
    // renderer and size below.
    const Picture title = TitleScreen();
    ASSERT_EQ(title.width, 640);
    struct Size {
        int w, h;
        int pictureX, pictureY, pictureW, pictureH;
    };
    // Twice the picture with bars at the sides; then sizes that are no multiple.
    const Size sizes[] = {{1400, 960, 60, 0, 1280, 960}, {1000, 600, 100, 0, 800, 600}, {700, 900, 0, 187, 700, 525}};
    const PictureCheck checks[] = {{"the game's own scaling", kOwnScaling, true},
                                   {"the game's own scaling, as a player starts it", {{"SDL_RENDER_DRIVER", std::nullopt}}, true},
                                   {"SDL's renderer", {{"SDL_RENDER_DRIVER", "opengl"}}, false}};
    for (const PictureCheck& check : checks) {
        XServer x(1920, 1080, false);
        ASSERT_TRUE(x.ok);
        LiveGame game(x, {"--windowed"}, check.env);
        ASSERT_FALSE(game.window.empty()) << check.name << game.Output();
        for (const Size& s : sizes) {
            const std::string name = std::string(check.name) + ", " + std::to_string(s.w) + "x" + std::to_string(s.h);
            // True for the 1280 wide picture, false for those of 800 and 700.
            const bool wholeMultiple = s.pictureW % 640 == 0;
            x.Run("xdotool windowsize " + game.window + " " + std::to_string(s.w) + " " + std::to_string(s.h));
            std::string wrong;
            const auto path = game.dir / "shot.ppm";
            // A shot may catch the window before it has been resized or drawn again, so each
            // attempt takes a new one, and `wrong` keeps the reason the latest attempt failed.
            const bool shown = WaitUntil([&] {
                const Shot shot = ShootWindow(x, game.window, path);
                if (shot.width != s.w || shot.height != s.h) {
                    wrong = "the window is " + std::to_string(shot.width) + "x" + std::to_string(shot.height);
                    return false;
                }
                for (int y = 0; y < s.h; ++y)
                    for (int px = 0; px < s.w; ++px) {
                        const Rgb got = shot.at(px, y);
                        const bool inside = px >= s.pictureX && px < s.pictureX + s.pictureW && y >= s.pictureY &&
                                            y < s.pictureY + s.pictureH;
                        // Bars are checked for every renderer and size, and must be exactly black,
                        // with no allowance for rounding.
                        if (!inside) {
                            if (!(got == Rgb{0, 0, 0})) {
                                wrong = "bar pixel " + std::to_string(px) + "," + std::to_string(y) + " is not black";
                                return false;
                            }
                            continue;
                        }
                        // At sizes that are no whole multiple SDL's renderer may pick another
                        // neighbour at the edges of pixels, so only its window size and bars are
                        // checked there.
                        if (!check.ownScaling && !wholeMultiple) continue;
                        // Each window pixel shows the picture pixel under its centre.
                        const int sx = (2 * (px - s.pictureX) + 1) * 640 / (2 * s.pictureW);
                        const int sy = (2 * (y - s.pictureY) + 1) * 480 / (2 * s.pictureH);
                        if (Stored(got) != Stored(title.at(sx, sy))) {
                            wrong = "pixel " + std::to_string(px) + "," + std::to_string(y) +
                                    " is not picture pixel " + std::to_string(sx) + "," + std::to_string(sy);
                            return false;
                        }
                    }
                return true;
            }, 10);
            EXPECT_TRUE(shown) << name << ": " << wrong;
        }
    }
}

// Lets the game play itself from a fixed seed for the given number of frames and returns the path
// of the input it recorded. The caller passes the same --fail-step to its replays, so that they
// run under the same conditions as the recording.
std::string AutoplayRecording(int frames) {
    const auto path = MakeTempDir("rec") / "session.txt";
    ChildSpec options;
    options.args = {"--record", path.string(), "--fail-step", "sound"};
    ChildResult r = RunHeadless("seed 11\nautoplay\nframes " + std::to_string(frames) + "\n", options);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return path.string();
}

TEST(Window, AltEnterSwitchesFullScreenBothWaysAndTheGameGoesOnUnchanged) {
    const std::string recording = AutoplayRecording(500);
    // The headless replay of the same recording sets the end state that the live game has to
    // reach.
    ChildResult replay = RunHeadless(ReadFile(recording), InFolder({}, {"--fail-step", "sound"}));
    ASSERT_EQ(replay.exitCode, 0) << replay.output;
    for (bool windowManager : {true, false}) {
        const std::string name = windowManager ? "with openbox" : "bare";
        XServer x(1366, 768, windowManager);
        ASSERT_TRUE(x.ok) << name;
        const auto dump = MakeTempDir("altenter") / "dump.jsonl";
        LiveGame game(x, {"--windowed", "--replay", recording, "--dump", dump.string(), "--fail-step", "sound"},
                      kOwnScaling);
        ASSERT_FALSE(game.window.empty()) << name << game.Output();
        Geometry windowed;
        ASSERT_TRUE(WaitUntil([&] {
            windowed = WindowGeometry(x, game.window);
            return windowed.w == 640 && (!windowManager || FrameExtents(x, game.window).top > 0);
        }, 10)) << name << ": " << Describe(windowed);
        // The frame may be there before the window has come to rest, so the place that the return
        // from full screen is compared with is read again after a short wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        windowed = WindowGeometry(x, game.window);

        x.Run("xdotool key --window " + game.window + " alt+Return");
        Geometry g;
        EXPECT_TRUE(WaitUntil([&] {
            g = WindowGeometry(x, game.window);
            // Full screen means the whole 1366x768 from the corner. The window property is asked
            // for only under a window manager; bare, the geometry alone decides.
            return g == Geometry{0, 0, 1366, 768} && (!windowManager || IsFullScreen(x, game.window));
        }, 10)) << name << ": full screen is " << Describe(g);

        x.Run("xdotool key --window " + game.window + " alt+Return");
        EXPECT_TRUE(WaitUntil([&] {
            g = WindowGeometry(x, game.window);
            // Place and size must both be the old ones, not just the size.
            return g == windowed && !IsFullScreen(x, game.window);
        }, 10)) << name << ": back to " << Describe(g) << ", was " << Describe(windowed);

        // The game ends by itself when the recording runs out, which must be a normal exit even
        // after two switches. Its last dumped state then has to equal the headless one, so neither
        // the keys nor the switches reached the game's play.
        ASSERT_EQ(game.process.Wait(60), 0) << name << game.Output();
        EXPECT_EQ(LastDump(dump), replay.last()) << name;
    }
}

TEST(Window, InAWindowThePointerIsHeldOnlyDuringAGameAndLetGoWithTheFocus) {
    XServer x(1280, 1024, true);
    ASSERT_TRUE(x.ok);
    // A second client with a window of its own, there only to take the focus away from the game.
    GameChild other;
    x.StartClient(other, ProbeBinary(), {"window", "other"});
    std::string otherWindow;
    ASSERT_TRUE(WaitUntil([&] {
        // The search prints nothing until the window is visible, so the id stays empty and the
        // wait goes on; the anchors keep other names that contain the word from matching.
        std::istringstream(x.Run("xdotool search --onlyvisible --name '^other$'")) >> otherWindow;
        return !otherWindow.empty();
    }, 10));
    const auto dir = MakeTempDir("focus");
    const auto dump = dir / "dump.jsonl", recording = dir / "session.txt";
    LiveGame game(x, {"--windowed", "--dump", dump.string(), "--record", recording.string()}, kOwnScaling);
    ASSERT_FALSE(game.window.empty()) << game.Output();
    ASSERT_TRUE(Activate(x, game.window));
    // That something does not happen cannot be waited for, so the game gets half a second in which
    // a wrong hold would show.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(Pointer(x), "free") << "on the title screen";

    // The point is the centre of the 640x480 window. The button stays down for a tenth of a second
    // so that a game that reads it once a frame sees it.
    const std::string click = "xdotool mousemove --window " + game.window +
                              " 320 240 mousedown 1 sleep 0.1 mouseup 1";
    x.Run(click);
    EXPECT_TRUE(WaitUntil([&] { return Pointer(x) == "held"; }, 10)) << "a click starts a game and holds the pointer";

    ASSERT_TRUE(Activate(x, otherWindow));
    EXPECT_TRUE(WaitUntil([&] { return Pointer(x) == "free"; }, 10)) << "another window took the focus";
    // Together these move the pointer by up to 200 across and 125 down. If the game read them, the
    // crosshair checked at the end would be far from where the last small movement leaves it.
    for (int i = 0; i < 5; ++i) x.Run("xdotool mousemove_relative 40 25 sleep 0.05");

    ASSERT_TRUE(Activate(x, game.window));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(Pointer(x), "free") << "focus alone does not take the pointer back";

    x.Run(click);
    EXPECT_TRUE(WaitUntil([&] { return Pointer(x) == "held"; }, 10)) << "a click takes it back";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Esc is read as held once a frame: held a while, as a hand holds it.
    x.Run("xdotool mousemove_relative 10 0 sleep 0.3 keydown --window " + game.window + " Escape sleep 0.3 keyup --window " +
          game.window + " Escape");
    // Esc ends the game, and the dump and the recording are read only after the process has gone,
    // when both are complete.
    ASSERT_EQ(game.process.Wait(20), 0) << game.Output();

    const nlohmann::json last = LastDump(dump);
    ASSERT_FALSE(last.is_null()) << game.Output();
    EXPECT_EQ(last["progress"]["state"], 1);
    // Only the last movement counted: none was read while the focus was away.
    EXPECT_EQ(last["crosshairX"], 330);
    // The crosshair was at 320,240 and the one movement made while the pointer was held again is
    // 10 to the right, which gives 330,240.
    EXPECT_EQ(last["crosshairY"], 240);
    // The click that took the pointer back fired nothing.
    EXPECT_EQ(last["progress"]["shotsFired"], 0);
    // The first "buttons -" marks the release of the click that started the game, so the search
    // for a press begins after it. A press found there would be the second click, which was meant
    // only to take the pointer back.
    EXPECT_EQ(ReadFile(recording).find("buttons L\n", ReadFile(recording).find("buttons -\n")), std::string::npos)
        << ReadFile(recording).substr(0, 400);
}

TEST(Window, FullScreenHoldsThePointerAndLetsItGoWithTheFocusToo) {
    XServer x(1280, 1024, true);
    ASSERT_TRUE(x.ok);
    GameChild other;
    x.StartClient(other, ProbeBinary(), {"window", "other"});
    std::string otherWindow;
    ASSERT_TRUE(WaitUntil([&] {
        std::istringstream(x.Run("xdotool search --onlyvisible --name '^other$'")) >> otherWindow;
        return !otherWindow.empty();
    }, 10));
    const auto recording = MakeTempDir("full") / "session.txt";
    // Without --windowed the game starts in full screen.
    LiveGame game(x, {"--record", recording.string()}, kOwnScaling);
    ASSERT_FALSE(game.window.empty()) << game.Output();
    ASSERT_TRUE(Activate(x, game.window));
    // Unlike in a window, the pointer is held here before any game has begun.
    EXPECT_TRUE(WaitUntil([&] { return Pointer(x) == "held"; }, 10)) << "the title screen in full screen";
    ASSERT_TRUE(Activate(x, otherWindow));
    EXPECT_TRUE(WaitUntil([&] { return Pointer(x) == "free"; }, 10)) << "another window took the focus";
    ASSERT_TRUE(Activate(x, game.window));
    // The centre of the 1280x1024 screen, which the game's window fills.
    x.Run("xdotool mousemove --window " + game.window + " 640 512 mousedown 1 sleep 0.1 mouseup 1");
    EXPECT_TRUE(WaitUntil([&] { return Pointer(x) == "held"; }, 10)) << "a click takes it back";
}

}  // namespace
