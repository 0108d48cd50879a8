// A start from a terminal: without a display the game says so and ends,
// without sound it says so and plays silent.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "headless_run.h"
#include "live_run.h"

namespace {

// The game in `dir` with the live runs' environment changed as given; its
// output lies in dir/output.txt.
ChildResult RunIn(const std::filesystem::path& dir, const EnvChanges& changes, std::vector<std::string> args = {}) {
    ChildSpec plan;
    plan.dir = plan.workDir = dir;
    plan.env = GameEnv();
    // Applied after GameEnv(), so a test's setting wins over the shared one of the same name. A
    // nullopt is stored as an entry too, which asks for the variable to be unset.
    for (const auto& [name, value] : changes) plan.env[name] = value;
    plan.args = std::move(args);
    plan.timeoutSeconds = 30;
    return RunGameChild(plan);
}

// Counts newline characters, not lines of text: "" gives 0, "a\n" gives 1, and "a\nb" also gives
// 1, since its tail has no newline.
int NewlineCount(const std::string& s) {
    int n = 0;
    for (char c : s) n += c == '\n';
    return n;
}

struct NoDisplay {
    const char* name;
    const char* display;     // DISPLAY, or nullptr for none
    const char* mustNameIt;  // what the line must name
};

TEST(FirstRun, WithoutADisplayTheGameSaysSoInOneLineAndExitsWithOne) {
    const NoDisplay cases[] = {
        {"over ssh, nothing set", nullptr, "DISPLAY and WAYLAND_DISPLAY are not set"},
        {"a display that is not there", ":54321", ":54321"},
    };
    for (const NoDisplay& c : cases) {
        const auto dir = CopyOfGameData("nodisplay");
        // The null pointer has to become nullopt here, because building a std::string from it
        // would be undefined behaviour.
        const std::optional<std::string> display = c.display ? std::optional<std::string>(c.display) : std::nullopt;
        // Wayland and a driver chosen by name are ruled out in both cases, so DISPLAY is all that
        // differs between them.
        const ChildResult game =
            RunIn(dir, {{"DISPLAY", display}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", std::nullopt}});
        EXPECT_EQ(game.exitCode, 1) << c.name << ": it did not end";
        const std::string out = ReadFile(dir / "output.txt");
        // Exactly one also fails a run that printed nothing or left its message without a closing
        // newline.
        EXPECT_EQ(NewlineCount(out), 1) << c.name << ": " << out;
        EXPECT_NE(out.find("no display"), std::string::npos) << c.name << ": " << out;
        EXPECT_NE(out.find(c.mustNameIt), std::string::npos) << c.name << ": " << out;
    }
}

// Asked for by name, a driver that shows nothing is used as asked.
TEST(FirstRun, ADriverThatShowsNothingRunsWhenItWasAskedFor) {
    const auto dir = CopyOfGameData("dummyvideo");
    // The replay ends by itself after 20 frames, so exit code 0 means the game really ran without
    // a display.
    WriteFile(dir / "replay.txt", "frames 20\n");
    const ChildResult game =
        RunIn(dir, {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", "dummy"}},
              {"--replay", (dir / "replay.txt").string()});
    EXPECT_EQ(game.exitCode, 0) << ReadFile(dir / "output.txt");
    EXPECT_EQ(ReadFile(dir / "output.txt"), "");
}

// `sound` tells whether the driver gives a device; if so, the run must print nothing.
struct SoundCase {
    const char* driver;
    bool sound;
};

TEST(FirstRun, WithoutASoundDeviceTheGameSaysItRunsSilent) {
    // Compared with the whole output, so any further message fails the test too.
    const std::string line = "lopstrike: no sound device; the game runs without sound\n";
    for (const SoundCase& c : {SoundCase{"no-such-driver", false}, SoundCase{"dummy", true}}) {
        const auto dir = CopyOfGameData("nosound");
        WriteFile(dir / "replay.txt", "frames 20\nat 10 dump\n");
        const ChildResult game =
            RunIn(dir, {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", c.driver}},
                  {"--replay", (dir / "replay.txt").string(), "--dump", (dir / "dump.txt").string()});
        EXPECT_EQ(game.exitCode, 0) << c.driver;
        const std::string out = ReadFile(dir / "output.txt");
        if (c.sound) {
            EXPECT_EQ(out, "") << c.driver;
        } else {
            EXPECT_EQ(out, line) << c.driver;
        }
        // One line is the dump asked for at frame 10, the other the closing one; a game that
        // stopped in between would leave just the first.
        EXPECT_EQ(NewlineCount(ReadFile(dir / "dump.txt")), 2) << c.driver << ": it played to the end";
    }
}

}  // namespace
