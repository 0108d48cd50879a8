// The application shell: Esc, fatal set-up errors, the script runner's own
// rules, the frame floor and the wrapping tick count.
#include <gtest/gtest.h>

#include <filesystem>

#include "bmp_fixture.h"
#include "headless_run.h"
#include "platform/clock.h"

namespace {

// Most tests here hand a short script to a headless run of the game and judge it by exit code,
// output and the state dumped at chosen frames: at(n) is the dump of frame n, last() the closing
// one. In a script, "at N" ties an action to frame N, and the other lines set up the whole run.
// The frame floor tests start no game: they call plat::WaitOnClock with a clock of their own,
// whose time moves when it is read or slept on, so the results do not depend on the machine's
// speed.
TEST(Escape, ThatFrameIsDrawnLaterFramesDoNothingAndTheProgramExitsWithZero) {
    const auto dir = MakeTempDir("esc");
    const auto before = (dir / "f3.bmp").string(), after = (dir / "f4.bmp").string();
    HeadlessResult r = RunHeadless("frames 50\nat 2 dump\nat 3 esc\nat 3 shot " + before +
                                   "\nat 4 move 100 0\nat 4 dump\nat 4 shot " + after + "\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.at(2)["quitRequested"], 0);
    EXPECT_EQ(r.at(4)["quitRequested"], 1);
    // Frame 4 reads no mouse and draws nothing; the close ends the loop next pass.
    EXPECT_EQ(r.at(4)["crosshairX"], 320);
    EXPECT_EQ(r.last()["frame"], 4);
    EXPECT_EQ(ReadFile(before), ReadFile(after));
    Picture shot = ReadBmp(before);
    EXPECT_EQ(shot.width, 640);
}

// `step` goes to --fail-step. `messages` is compared as a whole list, so an extra message fails
// the test too, and it must not be empty because its first entry is also looked for in the output.
struct FailCase {
    const char* step;
    std::vector<std::string> messages;
    bool hasBackBuffer;  // the display was made before the failing step
};

TEST(FatalSetupError, EachFailingStepShowsItsMessageAndNoFrameIsDrawn) {
    // hasBackBuffer does not follow the order of the rows: cooperation and mode expect a back
    // buffer, while primary and backbuffer do not.
    const FailCase cases[] = {
        {"display", {"Create DirectDraw Object Failed!"}, false},
        {"cooperation", {"Set Cooperation Level Failed!"}, true},
        {"mode", {"Set Display Mode Failed!"}, true},
        {"primary", {"Create DirectDraw Primary Surface Failed!"}, false},
        {"backbuffer", {"Get Attached Surface Failed!"}, false},
        {"input", {"Create DirectInput Object Failed!"}, true},
        {"mouse", {"Create Device SysMouse Failed!"}, true},
        {"mouse-access", {"Set Cooperation Level SysMouse Failed!"}, true},
        {"mouse-format", {"DirectInput Set Data Format Failed!"}, true},
        {"mouse-acquire", {"DirectInput Acquire SysMouse Failed!"}, true},
    };
    for (const FailCase& c : cases) {
        const auto dir = MakeTempDir("fail");
        const auto shot = (dir / "f1.bmp").string();
        HeadlessOptions o;
        o.extraArgs = {"--fail-step", c.step};
        HeadlessResult r = RunHeadless("frames 20\nat 1 dump\nat 1 shot " + shot + "\n", o);
        // A failed set-up step still closes the program in good order with 0, unlike a missing
        // window, which gives 1.
        ASSERT_EQ(r.exitCode, 0) << c.step << r.output;
        EXPECT_EQ(r.at(1)["fatalMessages"], nlohmann::json(c.messages)) << c.step;
        EXPECT_EQ(r.at(1)["quitRequested"], 1);
        // The first pass draws nothing, and its close ends the program.
        EXPECT_EQ(r.last()["frame"], 1) << c.step;
        EXPECT_NE(r.output.find("Error Message: " + c.messages[0]), std::string::npos);
        // The back buffer, where there is one, was never drawn.
        ASSERT_EQ(std::filesystem::exists(shot), c.hasBackBuffer) << c.step;
        if (!c.hasBackBuffer) continue;
        Picture p = ReadBmp(shot);
        // The size comes first, since an empty pixel list would pass the loop below without
        // comparing anything.
        ASSERT_EQ(p.pixels.size(), 640u * 480u) << c.step;
        // ASSERT ends the test at the first wrong pixel instead of reporting up to 307200 of them.
        for (const Rgb& px : p.pixels) ASSERT_EQ(px, (Rgb{0, 0, 0})) << c.step;
    }
}

TEST(FatalSetupError, NoWindowAtAllExitsWithOneAndSaysWhy) {
    HeadlessOptions o;
    o.extraArgs = {"--fail-step", "window"};
    HeadlessResult r = RunHeadless("at 1 dump\n", o);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find("cannot make the window"), std::string::npos) << r.output;
    // The script asks for a dump in frame 1, so an empty list means that the run ended before that
    // frame.
    EXPECT_TRUE(r.dumps.empty());
}

TEST(Script, MalformedLinesStopTheProgramBeforeStartUpNamingTheLine) {
    // Among these are edges of the ranges: frame 0, as frames count from 1, and 4294967296, one
    // more than 32 bits hold.
    const char* bad[] = {"bogus", "at x dump", "step 14", "at 3 buttons Q", "seed -1",
                         "at 0 dump", "clock 4294967296", "at 2 move 1", "frames", "at 2 esc now", "fail disk"};
    for (const char* line : bad) {
        HeadlessResult r = RunHeadless(std::string("# fine\nseed 5\n") + line + "\n");
        EXPECT_EQ(r.exitCode, 2) << line;
        EXPECT_NE(r.output.find("line 3"), std::string::npos) << line << ": " << r.output;
        EXPECT_TRUE(r.dumps.empty()) << line;
    }
}

TEST(Script, RunsToTheLastNamedFramePlusOneAndDumpsOnceMoreAtTheEnd) {
    // The actions stand out of order on purpose of the check: the highest frame named is 4, not
    // the last one written, so the run ends with frame 5.
    HeadlessResult r = RunHeadless("  # comment\n\nat 4 dump   # trailing\nat 2 move 1 1\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ASSERT_EQ(r.dumps.size(), 2u);
    EXPECT_EQ(r.dumps[0]["frame"], 4);
    EXPECT_EQ(r.dumps[1]["frame"], 5);
    // Frame 1 has tick 1000 and four steps of 16 follow, giving 1064 in frame 5.
    EXPECT_EQ(r.dumps[1]["tick"], 1000 + 4 * 16);

    // An explicit count is taken as it is, with no frame added, and the closing dump comes without
    // being asked for.
    HeadlessResult f = RunHeadless("frames 7\n");
    ASSERT_EQ(f.dumps.size(), 1u);
    EXPECT_EQ(f.last()["frame"], 7);
}

TEST(TickCount, WrapsAroundModulo2To32) {
    // Frame 1 shows the starting clock itself. Then 4294967290 + 20 passes 4294967296 by 14, and
    // the next step gives 34.
    HeadlessResult r = RunHeadless("clock 4294967290\nstep 20\nat 1 dump\nat 2 dump\nat 3 dump\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.at(1)["tick"], 4294967290u);
    EXPECT_EQ(r.at(2)["tick"], 14u);
    EXPECT_EQ(r.at(3)["tick"], 34u);
}

TEST(Script, Rgb555BackBufferIsDetected) {
    EXPECT_EQ(RunHeadless("rgb555\nat 1 dump\n").at(1)["isRgb555"], 1);
    EXPECT_EQ(RunHeadless("at 1 dump\n").at(1)["isRgb555"], 0);
}

// A clock that advances by `perRead` at every reading and by 1 per sleep.
struct FakeClock {
    uint32_t now;
    uint32_t perRead;
    int reads = 0, sleeps = 0;
    // The lambdas capture nothing and reach the counters through the pointer handed to them, so
    // this object must outlive the WaitClock and stay where it is.
    plat::WaitClock Clock() {
        return plat::WaitClock{[](void* c) {
                                   auto* f = static_cast<FakeClock*>(c);
                                   ++f->reads;
                                   f->now += f->perRead;
                                   return f->now;
                               },
                               [](void* c) {
                                   auto* f = static_cast<FakeClock*>(c);
                                   ++f->sleeps;
                                   ++f->now;
                               },
                               this};
    }
};

TEST(FrameFloor, AFrameThatTookFifteenMillisecondsOrMoreDoesNotWait) {
    // 15 is the edge: a frame that took exactly the floor counts as long enough. With perRead 0
    // the clock stands still, and one reading must settle it.
    for (uint32_t took : {15u, 16u, 40u}) {
        FakeClock c{1000 + took, 0};
        plat::WaitOnClock(1000, 15, c.Clock());
        EXPECT_EQ(c.reads, 1) << took;
        EXPECT_EQ(c.sleeps, 0) << took;
    }
}

TEST(FrameFloor, AShortFrameSleepsThenSpinsAndNeverEndsEarly) {
    // Time moves a millisecond per sleep and a millisecond per four spinning reads.
    struct SpinClock {
        uint32_t now;
        int reads = 0, sleeps = 0;
        uint32_t latestSleepAt = 0;
    };
    // 0xFFFFFFF5 is 11 below the wrap, so a floor of 15 ends at tick 4. Comparing the ticks
    // themselves would go wrong there; their unsigned difference still gives 15.
    const uint32_t starts[] = {1000u, 0xFFFFFFF5u};  // the second wraps during the wait
    for (uint32_t since : starts) {
        // The frame has already used 3 ms, which leaves 12 to wait.
        SpinClock c{since + 3};
        plat::WaitClock clock{[](void* p) {
                                  auto* s = static_cast<SpinClock*>(p);
                                  // Readings move time as well, so a wait that has stopped
                                  // sleeping still comes to its end.
                                  if (++s->reads % 4 == 0) ++s->now;
                                  return s->now;
                              },
                              [](void* p) {
                                  auto* s = static_cast<SpinClock*>(p);
                                  ++s->sleeps;
                                  // Noted before the clock moves, so this is when the sleep began,
                                  // not when it ended.
                                  s->latestSleepAt = s->now;
                                  ++s->now;
                              },
                              &c};
        plat::WaitOnClock(since, 15, clock);
        EXPECT_EQ(c.now - since, 15u) << since;  // not a millisecond early, nor late
        // Readings between the sleeps use up some of the time too, hence a lower bound and not an
        // exact count.
        EXPECT_GE(c.sleeps, 8) << since;
        // A sleep begun at 12 ends at 13.
        EXPECT_LE(c.latestSleepAt - since, 12u) << since;  // the last 2 ms are spun
    }
}

}  // namespace
