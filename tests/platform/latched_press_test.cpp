// A press let go before the game next reads its inputs still counts: each
// mouse button, and Esc, tapped while the game waits between two frames
// (xdotool's click and key press and release at once), under an X server of
// the test's own. The game's recording shows what it read.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "live_run.h"
#include "temp_files.h"

namespace {

// Keeps OpenGL out: under the sanitizer its processor renderer leaves
// reports of its own at exit.
const EnvChanges kOwnScaling{{"SDL_RENDER_DRIVER", "software"}};

struct TapCase {
    const char* name;
    const char* tap;   // xdotool's command, aimed at the window
    const char* seen;  // the recording's line for it
    bool ends;         // the tap itself ends the run (Esc quits)
};

class LatchedPress : public ::testing::TestWithParam<TapCase> {};

TEST_P(LatchedPress, ATapBetweenTwoReadingsIsSeen) {
    const TapCase& c = GetParam();
    XServer x(1280, 1024, true);
    ASSERT_TRUE(x.ok);
    const auto recording = MakeTempDir("tap") / "session.txt";
    LiveGame game(x, {"--windowed", "--record", recording.string()}, kOwnScaling);
    ASSERT_FALSE(game.window.empty()) << game.Output();
    ASSERT_TRUE(Activate(x, game.window));
    x.Run("xdotool mousemove --window " + game.window + " 320 240");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    x.Run(std::string("xdotool ") + c.tap);
    if (!c.ends) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        // Esc held a while, as a hand holds it, ends a run a tap did not.
        x.Run("xdotool keydown --window " + game.window + " Escape sleep 0.3 keyup --window " + game.window +
              " Escape");
    }
    ASSERT_EQ(game.process.Wait(20), 0) << game.Output();
    const std::string recorded = ReadFile(recording);
    EXPECT_NE(recorded.find(std::string(" ") + c.seen + "\n"), std::string::npos) << recorded.substr(0, 600);
}

// xdotool's key and click send the press and the release back to back, well
// inside the 15 ms the game waits between frames.
INSTANTIATE_TEST_SUITE_P(Taps, LatchedPress,
                         ::testing::Values(TapCase{"LeftClick", "click 1", "buttons L", false},
                                           TapCase{"RightClick", "click 3", "buttons R", false},
                                           TapCase{"Escape", "keydown --delay 0 Escape keyup --delay 0 Escape", "esc", true}),
                         [](const ::testing::TestParamInfo<TapCase>& tap) { return std::string(tap.param.name); });

}  // namespace
