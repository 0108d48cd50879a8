// A whole game through the headless runner: from the title into a game that
// sweeps the lower screen with the machine gun and taps the shotgun, through
// the landing and the statistics, back to the title and into a second game.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "headless_run.h"

namespace {

constexpr int kSeed = 13;  // a game with kills, a splat and a crate in the first round
constexpr int kFrames = 1950;
constexpr int kStep = 16;

// Left held from the title click on; the crosshair sweeps back and forth over
// the lower screen, one row lower or higher at each turn; the right button is
// tapped every 90 frames.
std::string SweepScript(const std::string& dumps) {
    std::string s = "seed " + std::to_string(kSeed) + "\nframes " + std::to_string(kFrames) +
                    "\nat 2 buttons L\n";
    s += SweepLines(kFrames, {300, 330, 360, 390, 420, 390, 360, 330}, 16, 2);
    return s + dumps;
}

std::string DumpsAt(int first, int last, int every) {
    std::string s;
    for (int f = first; f <= last; f += every) s += "at " + std::to_string(f) + " dump\n";
    return s;
}

int Active(const nlohmann::json& records) {
    int n = 0;
    for (const auto& r : records) n += r["active"].get<int>();
    return n;
}

int State(const nlohmann::json& dump) { return dump["progress"]["state"].get<int>(); }

TEST(FullGame, SweepPlaysAGameThroughTheStatisticsIntoTheNextOne) {
    std::filesystem::path data = CopyOfGameData("fullgame");
    ChildSpec options;
    options.dir = data;

    // A first pass, sampled every 4 frames, to see the game and find its landing.
    ChildResult sampled = RunHeadless(SweepScript(DumpsAt(4, kFrames, 4)), options);
    ASSERT_EQ(sampled.exitCode, 0) << sampled.output;
    int kills = 0, splats = 0, crates = 0, landedBefore = 0;
    for (const auto& d : sampled.dumps) {
        if (State(d) != 1) {
            landedBefore = d["frame"].get<int>();
            break;
        }
        kills += Active(d["effects"]["BunnyDeathEffect"]) + Active(d["effects"]["ShotgunKillEffect"]);
        splats += Active(d["effects"]["SplatEffect"]);
        crates += d["crate"]["active"].get<int>();
    }
    EXPECT_GT(kills, 0);
    EXPECT_GT(splats, 0);
    EXPECT_GT(crates, 0);
    ASSERT_GT(landedBefore, 0) << "no bunny landed";
    EXPECT_EQ(std::filesystem::exists(data / "hiscore.dat"), true);

    // The same game again, with a dump in every frame around the landing and
    // around the end of the statistics.
    std::filesystem::remove(data / "hiscore.dat");
    const int returnFrom = landedBefore - 4 + 16500 / kStep - 2;
    ChildResult r = RunHeadless(
        SweepScript(DumpsAt(landedBefore - 4, landedBefore, 1) + DumpsAt(returnFrom, returnFrom + 20, 1)),
        options);
    ASSERT_EQ(r.exitCode, 0) << r.output;

    int landing = 0;
    for (int f = landedBefore - 4; f <= landedBefore && !landing; ++f)
        if (State(r.at(f)) == 2) landing = f;
    ASSERT_NE(landing, 0);
    const auto& landed = r.at(landing);
    const auto& before = r.at(landing - 1);
    EXPECT_EQ(State(before), 1);
    EXPECT_EQ(landed["progress"]["gameOverTime"], landed["tick"]);
    EXPECT_EQ(Active(landed["effects"]["LandingEffect"]), 1);
    EXPECT_GE(Active(landed["effects"]["FallingChuteEffect"]), 1);
    EXPECT_EQ(landed["crate"]["active"], 0);
    EXPECT_EQ(landed["pickup"]["active"], 0);
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(landed["parachutes"][(size_t)i]["active"], 0);
    const int32_t topBodyCount = landed["progress"]["topBodyCount"].get<int32_t>();
    EXPECT_GE(topBodyCount, landed["progress"]["bodyCount"].get<int32_t>());
    EXPECT_GT(topBodyCount, 0);

    // 16.5 s of statistics: the frame whose tick is 16500 ms past the landing
    // returns to the title, and the held button starts the next game at once.
    const uint32_t gameOverTime = landed["progress"]["gameOverTime"].get<uint32_t>();
    int titleFrame = 0;
    for (int f = returnFrom; f <= returnFrom + 12 && !titleFrame; ++f)
        if (State(r.at(f)) == 0) titleFrame = f;
    ASSERT_NE(titleFrame, 0);
    EXPECT_EQ(State(r.at(titleFrame - 1)), 2);
    EXPECT_LT(r.at(titleFrame - 1)["tick"].get<uint32_t>() - gameOverTime, 16500u);
    EXPECT_GE(r.at(titleFrame)["tick"].get<uint32_t>() - gameOverTime, 16500u);
    const auto& title = r.at(titleFrame)["progress"];
    EXPECT_EQ(title["bodyCount"], 0);
    EXPECT_EQ(title["bullets"], 30);
    EXPECT_EQ(title["magazines"], 5);
    EXPECT_EQ(title["shells"], 5);
    EXPECT_EQ(title["topBodyCount"], topBodyCount);

    std::string saved = ReadFile(data / "hiscore.dat");
    ASSERT_EQ(saved.size(), 4u);
    int32_t stored = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint8_t>(saved[0]) |
                                                                static_cast<uint8_t>(saved[1]) << 8 |
                                                                static_cast<uint8_t>(saved[2]) << 16) |
                                          static_cast<uint32_t>(static_cast<uint8_t>(saved[3])) << 24);
    EXPECT_EQ(stored, topBodyCount);

    const auto& second = r.at(titleFrame + 1);
    EXPECT_EQ(State(second), 1);
    EXPECT_EQ(second["progress"]["gameStartTime"], second["tick"]);
    // A few frames into the second game it is still on, with bunnies coming.
    const auto& later = r.at(titleFrame + 8);
    EXPECT_EQ(State(later), 1);
    EXPECT_EQ(later["progress"]["bodyCount"], 0);
}

}  // namespace
