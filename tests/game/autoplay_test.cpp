// The built-in player: it plays through the mouse, survives, and its runs
// replay exactly from a recording.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "headless_run.h"

namespace {

// Asks for a dump at each multiple of `every` up to `frames`: 40000 frames at every 20 give 2000
// dumps. `every` must be above 0, or the loop never ends.
std::string AutoplayScript(int seed, int frames, int every) {
    std::string s = "seed " + std::to_string(seed) + "\nautoplay\nframes " + std::to_string(frames) + "\n";
    for (int f = every; f <= frames; f += every) s += "at " + std::to_string(f) + " dump\n";
    return s;
}

}  // namespace

TEST(Autoplay, PlaysKillsAndStartsTheNextGame) {
    // 40000 frames of 16 ms: almost eleven minutes of play.
    ChildResult r = RunHeadlessKeeping(AutoplayScript(1, 40000, 20), {"progress"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // The counts come from comparing each dump with the one before, where state 1 is play and 2 is
    // game over. The -1 values mean there is nothing to compare with yet.
    int games = 0, gameOvers = 0, maxBodyCount = 0, prevState = 0, firstGameSeconds = -1;
    int shellsUsed = 0, magazinesGained = 0, prevShells = -1, prevMagazines = -1;
    for (const auto& d : r.dumps) {
        const auto& p = d["progress"];
        const int state = p["state"];
        if (state == 1 && prevState != 1) ++games;
        if (state == 2 && prevState != 2) {
            ++gameOvers;
            if (firstGameSeconds < 0) firstGameSeconds = int(p["survivalMinutes"]) * 60 + int(p["survivalSeconds"]);
        }
        if (state == 1) {
            const int shells = p["shells"], magazines = p["magazines"];
            // Counts the dumps in which the stock fell, not the shells: two fired within the same
            // 20 frames count once.
            if (prevShells >= 0 && shells < prevShells) ++shellsUsed;
            if (prevMagazines >= 0 && magazines > prevMagazines) ++magazinesGained;
            prevShells = shells;
            prevMagazines = magazines;
        } else {
            // Forgets the stocks outside play, so a new game's starting stock is not compared with
            // what the last game ended with and taken for a pickup.
            prevShells = prevMagazines = -1;
        }
        maxBodyCount = std::max(maxBodyCount, int(p["bodyCount"]));
        prevState = state;
    }
    EXPECT_GE(gameOvers, 1);
    EXPECT_GE(games, 2) << "the player clicks to start the next game";
    EXPECT_GT(maxBodyCount, 100);
    EXPECT_GT(shellsUsed, 0) << "the shotgun is used on groups";
    EXPECT_GT(magazinesGained, 0) << "pickups are collected";
    // It holds out well beyond the first waves.
    EXPECT_GT(firstGameSeconds, 90);
}

TEST(Autoplay, MovesTheCrosshairAtMost24PixelsAFrame) {
    ChildResult r = RunHeadlessKeeping(AutoplayScript(3, 1500, 1), {"progress", "crosshairX", "crosshairY"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    int moves = 0;
    // The script dumps every frame, so neighbouring dumps are one frame apart and their difference
    // is one frame's movement. The limit holds for each axis by itself, so a diagonal step may be
    // longer than 24.
    for (size_t i = 1; i + 1 < r.dumps.size(); ++i) {
        const auto& a = r.dumps[i - 1];
        const auto& b = r.dumps[i];
        // A game start puts the crosshair at the centre; that is no movement.
        if (b["progress"]["state"] != 1 || a["progress"]["state"] != 1) continue;
        const int dx = int(b["crosshairX"]) - int(a["crosshairX"]);
        const int dy = int(b["crosshairY"]) - int(a["crosshairY"]);
        EXPECT_LE(std::abs(dx), 24) << "frame " << b["frame"];
        EXPECT_LE(std::abs(dy), 24) << "frame " << b["frame"];
        if (dx || dy) ++moves;
    }
    // A crosshair that never moved would pass the limits above.
    EXPECT_GT(moves, 50);
}

TEST(Autoplay, TheSameSeedPlaysTheSameGameAndARecordingReplaysItWithoutThePlayer) {
    const std::string script = AutoplayScript(11, 6000, 100);
    const auto path = MakeTempDir("autoplay") / "rec.txt";
    ChildSpec options;
    options.args = {"--record", path.string()};
    ChildResult first = RunHeadless(script, options);
    ChildResult second = RunHeadless(script);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    // Only the first run records, so equal dumps also show that recording does not change the
    // game.
    EXPECT_EQ(first.dumps, second.dumps);
    const std::string recording = ReadFile(path);
    // If the recording held the command, the replay would run the player again, and matching dumps
    // would not show that the recorded input is enough.
    EXPECT_EQ(recording.find("autoplay"), std::string::npos);
    ChildResult replay = RunHeadless(recording);
    ASSERT_EQ(replay.exitCode, 0) << replay.output;
    EXPECT_EQ(replay.dumps, first.dumps);
}

TEST(Autoplay, TheFlagDoesWhatTheCommandDoes) {
    ChildSpec options;
    options.args = {"--autoplay"};
    ChildResult flag = RunHeadless("seed 5\nframes 2000\nat 2000 dump\n", options);
    ChildResult command = RunHeadless("seed 5\nautoplay\nframes 2000\nat 2000 dump\n");
    ASSERT_EQ(flag.exitCode, 0) << flag.output;
    EXPECT_EQ(flag.dumps, command.dumps);
    // Two runs in which the player did nothing would also match, so the flag's run must have
    // kills.
    EXPECT_GT(int(flag.last()["progress"]["bodyCount"]), 0);
}
