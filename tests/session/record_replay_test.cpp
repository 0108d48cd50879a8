// Recording a run with --record and replaying the recording headless.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless_run.h"

namespace {

struct RecordedRun {
    ChildResult original, replay;
    std::string recording;
};

RecordedRun RecordAndReplay(const std::string& script, const std::vector<std::string>& args = {}) {
    RecordedRun run;
    const auto path = MakeTempDir("recording") / "session.txt";
    ChildSpec options;
    options.args = args;
    options.args.push_back("--record");
    options.args.push_back(path.string());
    // Only what the tests read is kept; the runs are compared from their dump files.
    run.original = RunHeadlessKeeping(script, {"progress", "currentSong"}, options);
    run.recording = ReadFile(path);
    run.replay = RunHeadlessKeeping(run.recording, {});
    return run;
}

std::string DumpEvery(int from, int to, int every) {
    std::string s;
    for (int f = from; f <= to; f += every) s += "at " + std::to_string(f) + " dump\n";
    return s;
}

void ExpectSameDumps(const RecordedRun& run) {
    ASSERT_EQ(run.original.exitCode, 0) << run.original.output;
    ASSERT_EQ(run.replay.exitCode, 0) << run.replay.output << "\n" << run.recording.substr(0, 2000);
    EXPECT_EQ(FirstDumpDifference(run.original.dumpFile, run.replay.dumpFile), "");
}

// A game played by hand: start, sweep with the machine gun, pump the shotgun,
// let go, and quit with Esc in the middle of the next game's title screen.
std::string PlayedGame() {
    std::string s = "seed 4242\nclock 4294960000\nstep 17\n";
    s += "at 3 move 40 -30\nat 5 buttons L\nat 6 buttons -\n";
    for (int f = 40; f < 1400; f += 9) s += "at " + std::to_string(f) + " move " +
                                          std::to_string((f * 37) % 61 - 30) + " " +
                                          std::to_string((f * 53) % 41 - 20) + "\n";
    s += "at 60 buttons L\nat 300 buttons R\nat 310 buttons L\nat 500 buttons LR\nat 700 buttons -\n";
    s += "at 900 buttons L\n";
    s += DumpEvery(1, 1500, 37);
    s += "at 1450 esc\nframes 1500\n";
    return s;
}

}  // namespace

TEST(RecordReplay, AScriptedRunReplaysWithEveryDumpIdentical) {
    RecordedRun run = RecordAndReplay(PlayedGame());
    ExpectSameDumps(run);
    EXPECT_GT(run.original.dumps.size(), 30u);
    // The run saw play: shots fired, a seed other than the default.
    EXPECT_GT(run.original.at(1407)["progress"]["shotsFired"].get<int>(), 0);
    EXPECT_NE(run.recording.find("seed 4242\n"), std::string::npos);
    EXPECT_NE(run.recording.find("at 1450 esc\n"), std::string::npos);
    // Esc closes the program two passes later, which the recording keeps.
    EXPECT_NE(run.recording.find("frames 1451\n"), std::string::npos);
    EXPECT_EQ(run.replay.last()["frame"], 1451);
}

TEST(RecordReplay, UnevenFramesAndATickThatMovesWithinAFrameReplayIdentically) {
    // Frames of 15 to 40 ms, and in some frames the clock moves between reads
    // (the shotgun's three comparisons and the survival clock read it again).
    std::string s = "seed 99\nat 2 buttons R\nat 3 buttons -\nat 40 buttons R\nat 41 buttons L\n";
    uint32_t tick = 4294967000u;  // wraps during the run
    for (int f = 1; f <= 900; ++f) {
        tick += 15 + uint32_t((f * 7919) % 26);
        s += "at " + std::to_string(f) + " ticks " + std::to_string(tick);
        if (f % 3 == 0) s += " " + std::to_string(tick + 1) + " " + std::to_string(tick + 3);
        s += "\n";
        if (f % 5 == 0) s += "at " + std::to_string(f) + " move " + std::to_string(f % 23 - 11) + " " +
                             std::to_string(f % 17 - 8) + "\n";
    }
    s += "at 500 buttons R\nat 520 buttons L\n" + DumpEvery(1, 900, 1) + "frames 900\n";
    RecordedRun run = RecordAndReplay(s);
    ExpectSameDumps(run);
    // The recording holds the uneven ticks as they were read.
    EXPECT_NE(run.recording.find("at 3 ticks"), std::string::npos);
    EXPECT_NE(run.original.at(900)["progress"]["gameStartTime"], 0);
}

TEST(RecordReplay, ARecordingOfAReplayIsTheSameSession) {
    RecordedRun first = RecordAndReplay(PlayedGame());
    ASSERT_EQ(first.replay.exitCode, 0);
    const auto path = MakeTempDir("again") / "again.txt";
    ChildSpec options;
    options.args = {"--record", path.string()};
    ChildResult again = RunHeadlessKeeping(first.recording, {}, options);
    ASSERT_EQ(again.exitCode, 0) << again.output;
    ChildResult replayOfReplay = RunHeadlessKeeping(ReadFile(path), {});
    ASSERT_EQ(replayOfReplay.exitCode, 0) << replayOfReplay.output;
    EXPECT_EQ(FirstDumpDifference(replayOfReplay.dumpFile, first.original.dumpFile), "");
}

TEST(RecordReplay, AnUnwritableRecordingStopsBeforeStartUp) {
    ChildSpec options;
    options.args = {"--record", "/nonexistent-folder/rec.txt"};
    ChildResult r = RunHeadless("frames 3\n", options);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find("cannot write the recording"), std::string::npos) << r.output;
    EXPECT_TRUE(r.dumps.empty());
}

// A game starts at frame 3 (tick 1032). In frame 5 the clock is read first
// for the frame's start, then by the survival clock (and once more when a
// second has run out, for its new stamp), then by the weapons and the banner.
TEST(TicksCommand, ReadsWalkTheListAndTheLastValueRepeats) {
    struct Case {
        const char* ticks;  // frame 5's list, or null for no line
        uint32_t frameTick;
        int seconds;
        uint32_t clockTickTime;
        int bannerDone;
    };
    const Case cases[] = {
        {"1032 9000 9500", 1032, 1, 9500, 1},
        {"1032 9000", 1032, 1, 9000, 1},        // the last value repeats
        {"1032 1500 9000", 1032, 0, 1032, 1},  // no second yet; later reads see 9000
        {"9000", 9000, 1, 9000, 1},
        {nullptr, 1064, 0, 1032, 0},            // the plain virtual clock
    };
    for (const Case& c : cases) {
        const std::string name = c.ticks ? c.ticks : "no line";
        std::string s = "at 3 buttons L\nat 4 buttons -\nat 5 dump\nat 6 dump\nframes 6\n";
        if (c.ticks) s += std::string("at 5 ticks ") + c.ticks + "\n";
        ChildResult r = RunHeadless(s);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        const auto& p = r.at(5)["progress"];
        ASSERT_EQ(p["gameStartTime"], 1032) << name;
        EXPECT_EQ(r.at(5)["tick"], c.frameTick) << name;
        EXPECT_EQ(p["survivalSeconds"], c.seconds) << name;
        EXPECT_EQ(p["clockTickTime"], c.clockTickTime) << name;
        EXPECT_EQ(p["bannerDone"], c.bannerDone) << name;
        // Frame 6 has no line: the plain virtual clock again.
        EXPECT_EQ(r.at(6)["tick"], 1000 + 5 * 16) << name;
    }
}

TEST(TicksCommand, MalformedTickLinesAreRefused) {
    for (const char* line : {"at 3 ticks", "at 3 ticks x", "at 3 ticks 4294967296", "at 3 ticks -1",
                             "autoplay 1"}) {
        ChildResult r = RunHeadless(std::string("frames 3\n") + line + "\n");
        EXPECT_EQ(r.exitCode, 2) << line;
        EXPECT_NE(r.output.find("line 2"), std::string::npos) << line << ": " << r.output;
        EXPECT_TRUE(r.dumps.empty()) << line;
    }
}

// A session without a sound card or a soundfont replays without them too, so
// that even the sound counts and the song come out the same.
TEST(RecordReplay, SoundAndMusicThatFailedInTheSessionFailInTheReplay) {
    for (const char* step : {"sound", "music", "soundfont"}) {
        RecordedRun run = RecordAndReplay("seed 7\nautoplay\nat 400 dump\nframes 800\n",
                                          {"--fail-step", step});
        EXPECT_NE(run.recording.find(std::string("fail ") + step + "\n"), std::string::npos) << step;
        ExpectSameDumps(run);
        EXPECT_EQ(run.original.last()["currentSong"], -1) << step;
    }
    ChildResult r = RunHeadless("fail sound\nat 2 dump\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.at(2)["currentSong"], -1);
    for (const auto& count : r.at(2)["soundStarts"]) ASSERT_EQ(count, 0);
}
