// The game's states as a player meets them, through scripted headless runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "headless_run.h"

namespace fs = std::filesystem;

namespace {

// Tick in milliseconds at which a scripted frame runs. Frame 1 is tick 1000 and each later frame
// adds 16, so frame 2 gives 1016 and frame 127 gives 3016. Expected times are derived from it, so
// it must match the clock of the headless run.
uint32_t TickOfFrame(int frame) { return 1000u + uint32_t(frame - 1) * 16u; }

// Builds one dump line for each chosen frame. `to` is included only if the steps land on it: 2 to
// 2600 by 20 ends at 2582. `every` must be positive or the loop never ends.
std::string DumpEvery(int from, int to, int every = 1) {
    std::string s;
    for (int f = from; f <= to; f += every) s += "at " + std::to_string(f) + " dump\n";
    return s;
}

}  // namespace

TEST(GameStatesScript, EitherMainButtonStartsAGameAndTheMiddleOneDoesNot) {
    for (const char* button : {"L", "R", "LR"}) {
        ChildResult r = RunHeadless(std::string("at 3 move 100 50\nat 3 dump\nat 5 buttons ") +
                                       button + "\nat 4 dump\nat 5 dump\nat 6 dump\nframes 6\n");
        ASSERT_EQ(r.exitCode, 0) << r.output;
        // The move to 420 proves that the crosshair had left the centre, so the 320, 240 seen in
        // frame 5 must come from the start of the game.
        EXPECT_EQ(r.at(3)["crosshairX"], 420);
        EXPECT_EQ(r.at(4)["progress"]["state"], 0) << button;
        EXPECT_EQ(r.at(5)["progress"]["state"], 1) << button;
        EXPECT_EQ(r.at(5)["progress"]["gameStartTime"], TickOfFrame(5));
        EXPECT_EQ(r.at(5)["progress"]["clockTickTime"], TickOfFrame(5));
        EXPECT_EQ(r.at(5)["crosshairX"], 320);
        EXPECT_EQ(r.at(5)["crosshairY"], 240);
        EXPECT_EQ(r.at(4)["currentSong"], 1) << button;  // the title song
        EXPECT_EQ(r.at(5)["currentSong"], 0) << button;  // the game song
    }
    ChildResult middle = RunHeadless("at 2 buttons M\nat 40 dump\nframes 40\n");
    ASSERT_EQ(middle.exitCode, 0) << middle.output;
    EXPECT_EQ(middle.at(40)["progress"]["state"], 0);
}

TEST(GameStatesScript, BannerAndSurvivalClockAfterAClick) {
    // The click in frame 2 starts the game at tick 1016.
    ChildResult r = RunHeadlessKeeping("at 2 buttons L\nat 3 buttons -\n" + DumpEvery(2, 300), {"progress"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    uint32_t stamp = TickOfFrame(2);
    int32_t seconds = 0;
    // The loop keeps its own model of the clock, starting at the click frame, and compares it with
    // the game in every frame rather than only at the end.
    for (int f = 3; f <= 300; ++f) {
        const auto& p = r.at(f)["progress"];
        ASSERT_EQ(p["state"], 1) << f;
        uint32_t tick = TickOfFrame(f);
        EXPECT_EQ(p["bannerDone"], tick - TickOfFrame(2) >= 2000 ? 1 : 0) << f;
        // The stamp moves to the current tick, not by exactly 1000. As 62 frames are only 992 ms,
        // each counted second takes 63 frames, or 1008 ms: the count rises in frames 65, 128, 191
        // and 254, which makes 4 by frame 300.
        if (tick - stamp >= 1000) {
            ++seconds;
            stamp = tick;
        }
        EXPECT_EQ(p["survivalSeconds"], seconds) << f;
        EXPECT_EQ(p["clockTickTime"], stamp) << f;
    }
    // Frame 126 is 124 * 16 = 1984 ms after the click and frame 127 is exactly 2000 ms, so the
    // limit itself counts as done.
    EXPECT_EQ(r.at(126)["progress"]["bannerDone"], 0);
    EXPECT_EQ(r.at(127)["progress"]["bannerDone"], 1);
    EXPECT_EQ(r.at(300)["progress"]["survivalSeconds"], 4);
}

TEST(GameStatesScript, TheStartingClickFiresNothingForHalfASecond) {
    // The button is never released, so the first shot comes from the same press that started the
    // game.
    ChildResult r = RunHeadless("at 2 buttons L\n" + DumpEvery(2, 60));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // Frame 33 is 496 ms after the start, frame 34 512 ms.
    for (int f = 2; f <= 33; ++f) EXPECT_EQ(r.at(f)["progress"]["shotsFired"], 0) << f;
    EXPECT_EQ(r.at(34)["progress"]["shotsFired"], 1);
}

TEST(GameStatesScript, EscDuringAGameSavesNothing) {
    fs::path data = CopyOfGameData("esc-playing");
    // The length is given because the text holds zero bytes; without it the string would end after
    // the first byte. The four bytes are 7, lowest byte first.
    WriteFile(data / "hiscore.dat", std::string("\x07\x00\x00\x00", 4));
    ChildResult r = RunHeadless("at 2 buttons L\nat 100 esc\nat 100 dump\nframes 110\n",
                                   InFolder(data));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.at(100)["progress"]["state"], 1);
    // The 7 shows that the file was loaded, so finding it unchanged afterwards is not the result
    // of a game that never looked at it.
    EXPECT_EQ(r.at(100)["progress"]["topBodyCount"], 7);
    EXPECT_EQ(ReadFile(data / "hiscore.dat"), std::string("\x07\x00\x00\x00", 4));
    EXPECT_FALSE(fs::exists(data / "hiscore.dat.new"));
}

// One whole game: title, play until the first bunny lands, the statistics
// screen, and back to the title with the save. A first run dumps every
// kEvery frames to find the landing and the return; a second dumps every
// frame only around them.
TEST(GameStatesScript, AWholeGameEndsInTheTitleWithTheTopScoreSaved) {
    const int kFrames = 2600, kEvery = 20;
    // Both runs share this input. The frames found by the first are useful to the second only
    // because equal input plays out equally.
    const std::string game = "at 2 buttons R\nat 3 buttons -\nframes " + std::to_string(kFrames) + "\n";
    ChildResult sampled = RunHeadlessKeeping(game + DumpEvery(2, kFrames, kEvery), {"progress"});
    ASSERT_EQ(sampled.exitCode, 0) << sampled.output;
    // Zero means not found yet; frame numbers start at 1, so it cannot be mistaken for a real
    // frame.
    int landedBy = 0, backBy = 0;
    for (const auto& d : sampled.dumps) {
        const int f = d["frame"], state = d["progress"]["state"];
        if (!landedBy && state == 2) landedBy = f;
        // The title counts only after a landing has been seen, so a title frame before the game
        // cannot pass for the return.
        if (landedBy && !backBy && state == 0) backBy = f;
    }
    ASSERT_GT(landedBy, 0) << "no bunny landed";
    ASSERT_GT(backBy, 0) << "never returned to the title";

    fs::path data = CopyOfGameData("whole-game");
    // Each window starts one sample early, at a frame known to be in the previous state. That way
    // the frame before the change is dumped even when the change comes right after that sample.
    ChildResult r = RunHeadlessKeeping(game + DumpEvery(landedBy - kEvery, landedBy) +
                                              DumpEvery(backBy - kEvery, backBy),
                                          {"progress"}, InFolder(data));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    int landed = 0;
    // The search skips the first frame of the window, which keeps `landed - 1` inside the dumped
    // range for the check below.
    for (int f = landedBy - kEvery + 1; f <= landedBy && !landed; ++f)
        if (r.at(f)["progress"]["state"] == 2) landed = f;
    ASSERT_GT(landed, 0);
    EXPECT_EQ(r.at(landed - 1)["progress"]["state"], 1);
    uint32_t gameOverTime = r.at(landed)["progress"]["gameOverTime"];
    EXPECT_EQ(gameOverTime, TickOfFrame(landed));

    int back = 0;
    for (int f = backBy - kEvery + 1; f <= backBy && !back; ++f)
        if (r.at(f)["progress"]["state"] == 0) back = f;
    ASSERT_GT(back, 0);
    EXPECT_EQ(r.at(back - 1)["progress"]["state"], 2);
    // Together these two checks fix the length of the statistics screen: 1031 frames are 16496 ms,
    // still too short, and 1032 frames are 16512 ms, so the title returns in the first frame at or
    // past 16500.
    EXPECT_LT(TickOfFrame(back - 1) - gameOverTime, 16500u);
    EXPECT_GE(TickOfFrame(back) - gameOverTime, 16500u);
    const auto& p = r.at(back)["progress"];
    // The counters are already reset for the next game when the title appears, while the top score
    // is kept and compared with the file below.
    EXPECT_EQ(p["bodyCount"], 0);
    EXPECT_EQ(p["bullets"], 30);
    EXPECT_EQ(p["gameOverSongStarted"], 0);
    EXPECT_EQ(r.at(back - 1)["progress"]["gameOverSongStarted"], 1);

    int32_t top = p["topBodyCount"];
    std::string saved = ReadFile(data / "hiscore.dat");
    ASSERT_EQ(saved.size(), 4u);
    // Puts the bytes together lowest first, whatever the byte order of the machine. The casts to
    // uint8_t stop bytes above 0x7F from being sign-extended, and the last byte is widened to
    // uint32_t before the shift so that it cannot overflow an int.
    int32_t stored = int32_t(uint32_t(uint8_t(saved[0]) | uint8_t(saved[1]) << 8 | uint8_t(saved[2]) << 16) |
                             uint32_t(uint8_t(saved[3])) << 24);
    EXPECT_EQ(stored, top);
    EXPECT_FALSE(fs::exists(data / "hiscore.dat.new"));

    // The same game again, left with Esc on its statistics screen: no best above
    // the one on file (there is none), so nothing is written.
    fs::path data2 = CopyOfGameData("esc-gameover");
    // 300 frames are 4800 ms, well within the 16500 ms of the statistics screen, so Esc arrives
    // while it is still showing.
    int escAt = landed + 300;
    ChildResult e = RunHeadless("at 2 buttons R\nat 3 buttons -\nat " + std::to_string(escAt) +
                                       " esc\nat " + std::to_string(escAt) + " dump\nframes " +
                                       std::to_string(escAt + 5) + "\n",
                                   InFolder(data2));
    ASSERT_EQ(e.exitCode, 0) << e.output;
    EXPECT_EQ(e.at(escAt)["progress"]["state"], 2);
    EXPECT_FALSE(fs::exists(data2 / "hiscore.dat"));

    // A button held as the screen returns to the title starts the next game at once.
    ChildResult h = RunHeadless("at 2 buttons R\nat 3 buttons -\nat " +
                                       std::to_string(back - 10) + " buttons L\nat " +
                                       std::to_string(back) + " dump\nat " +
                                       std::to_string(back + 1) + " dump\nframes " +
                                       std::to_string(back + 1) + "\n",
                                   InFolder(CopyOfGameData("held")));
    ASSERT_EQ(h.exitCode, 0) << h.output;
    // The hold begins ten frames before the return, yet this frame still reads as the title; the
    // new game starts only in the frame after it.
    EXPECT_EQ(h.at(back)["progress"]["state"], 0);
    EXPECT_EQ(h.at(back + 1)["progress"]["state"], 1);
}
