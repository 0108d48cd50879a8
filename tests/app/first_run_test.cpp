// A start from a terminal: without a display the game says so and ends,
// without sound it says so and plays silent.
#include <gtest/gtest.h>

#include <string>

#include "headless_run.h"
#include "live_run.h"

namespace {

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
        Child game;
        EnvChanges env = GameEnv();
        env.insert({{"DISPLAY", c.display}, {"WAYLAND_DISPLAY", nullptr}, {"SDL_VIDEODRIVER", nullptr}});
        Spawn(game, {GameBinary()}, dir, env, dir / "output.txt");
        EXPECT_EQ(game.Wait(30), 1) << c.name << ": it did not end";
        const std::string out = ReadFile(dir / "output.txt");
        EXPECT_EQ(NewlineCount(out), 1) << c.name << ": " << out;
        EXPECT_NE(out.find("no display"), std::string::npos) << c.name << ": " << out;
        EXPECT_NE(out.find(c.mustNameIt), std::string::npos) << c.name << ": " << out;
    }
}

// Asked for by name, a driver that shows nothing is used as asked.
TEST(FirstRun, ADriverThatShowsNothingRunsWhenItWasAskedFor) {
    const auto dir = CopyOfGameData("dummyvideo");
    WriteFile(dir / "replay.txt", "frames 20\n");
    Child game;
    EnvChanges env = GameEnv();
    env.insert({{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}, {"SDL_VIDEODRIVER", "dummy"}});
    Spawn(game, {GameBinary(), "--replay", (dir / "replay.txt").string()}, dir, env, dir / "output.txt");
    EXPECT_EQ(game.Wait(30), 0) << ReadFile(dir / "output.txt");
    EXPECT_EQ(ReadFile(dir / "output.txt"), "");
}

struct SoundCase {
    const char* driver;
    bool sound;
};

TEST(FirstRun, WithoutASoundDeviceTheGameSaysItRunsSilent) {
    const std::string line = "lopstrike: no sound device; the game runs without sound\n";
    for (const SoundCase& c : {SoundCase{"no-such-driver", false}, SoundCase{"dummy", true}}) {
        const auto dir = CopyOfGameData("nosound");
        WriteFile(dir / "replay.txt", "frames 20\nat 10 dump\n");
        Child game;
        EnvChanges env = GameEnv();
        env["SDL_VIDEODRIVER"] = "dummy";
        env["SDL_AUDIODRIVER"] = c.driver;
        Spawn(game, {GameBinary(), "--replay", (dir / "replay.txt").string(), "--dump", (dir / "dump.txt").string()},
              dir, env, dir / "output.txt");
        EXPECT_EQ(game.Wait(30), 0) << c.driver;
        const std::string out = ReadFile(dir / "output.txt");
        if (c.sound) {
            EXPECT_EQ(out, "") << c.driver;
        } else {
            EXPECT_EQ(out, line) << c.driver;
        }
        EXPECT_EQ(NewlineCount(ReadFile(dir / "dump.txt")), 2) << c.driver << ": it played to the end";
    }
}

}  // namespace
