// The application shell: Esc, fatal set-up errors, the script runner's own
// rules, the frame floor and the wrapping tick count.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "bmp_fixture.h"
#include "headless_run.h"
#include "platform/clock.h"

namespace {

TEST(Escape, ThatFrameIsDrawnLaterFramesDoNothingAndTheProgramExitsWithZero) {
    const auto dir = MakeTempDir("esc");
    const auto before = (dir / "f3.bmp").string(), after = (dir / "f4.bmp").string();
    ChildResult r = RunHeadless("frames 50\nat 2 dump\nat 3 esc\nat 3 shot " + before +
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

struct FailCase {
    const char* step;
    std::vector<std::string> messages;
    bool hasBackBuffer;  // the display was made before the failing step
};

TEST(FatalSetupError, EachFailingStepShowsItsMessageAndNoFrameIsDrawn) {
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
        ChildSpec o;
        o.args = {"--fail-step", c.step};
        ChildResult r = RunHeadless("frames 20\nat 1 dump\nat 1 shot " + shot + "\n", o);
        // A program that ended on a fatal error did not do its work.
        ASSERT_EQ(r.exitCode, 1) << c.step << r.output;
        EXPECT_EQ(r.at(1)["fatalMessages"], nlohmann::json(c.messages)) << c.step;
        EXPECT_EQ(r.at(1)["quitRequested"], 1);
        // The first pass draws nothing, and its close ends the program.
        EXPECT_EQ(r.last()["frame"], 1) << c.step;
        EXPECT_NE(r.output.find("Error Message: " + c.messages[0]), std::string::npos);
        // The back buffer, where there is one, was never drawn.
        ASSERT_EQ(std::filesystem::exists(shot), c.hasBackBuffer) << c.step;
        if (!c.hasBackBuffer) continue;
        Picture p = ReadBmp(shot);
        ASSERT_EQ(p.pixels.size(), 640u * 480u) << c.step;
        for (const Rgb& px : p.pixels) ASSERT_EQ(px, (Rgb{0, 0, 0})) << c.step;
    }
}

TEST(FatalSetupError, NoWindowAtAllExitsWithOneAndSaysWhy) {
    ChildSpec o;
    o.args = {"--fail-step", "window"};
    ChildResult r = RunHeadless("at 1 dump\n", o);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find("cannot make the window"), std::string::npos) << r.output;
    EXPECT_TRUE(r.dumps.empty());
}

TEST(Script, MalformedLinesStopTheProgramBeforeStartUpNamingTheLine) {
    const char* bad[] = {"bogus", "at x dump", "step 14", "at 3 buttons Q", "seed -1",
                         "at 0 dump", "clock 4294967296", "at 2 move 1", "frames", "at 2 esc now", "fail disk"};
    for (const char* line : bad) {
        ChildResult r = RunHeadless(std::string("# fine\nseed 5\n") + line + "\n");
        EXPECT_EQ(r.exitCode, 2) << line;
        EXPECT_NE(r.output.find("line 3"), std::string::npos) << line << ": " << r.output;
        EXPECT_TRUE(r.dumps.empty()) << line;
    }
}

TEST(Script, RunsToTheLastNamedFramePlusOneAndDumpsOnceMoreAtTheEnd) {
    ChildResult r = RunHeadless("  # comment\n\nat 4 dump   # trailing\nat 2 move 1 1\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ASSERT_EQ(r.dumps.size(), 2u);
    EXPECT_EQ(r.dumps[0]["frame"], 4);
    EXPECT_EQ(r.dumps[1]["frame"], 5);
    EXPECT_EQ(r.dumps[1]["tick"], 1000 + 4 * 16);

    ChildResult f = RunHeadless("frames 7\n");
    ASSERT_EQ(f.dumps.size(), 1u);
    EXPECT_EQ(f.last()["frame"], 7);
}

TEST(TickCount, WrapsAroundModulo2To32) {
    ChildResult r = RunHeadless("clock 4294967290\nstep 20\nat 1 dump\nat 2 dump\nat 3 dump\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.at(1)["tick"], 4294967290u);
    EXPECT_EQ(r.at(2)["tick"], 14u);
    EXPECT_EQ(r.at(3)["tick"], 34u);
}

TEST(Script, Rgb555BackBufferIsDetected) {
    EXPECT_EQ(RunHeadless("rgb555\nat 1 dump\n").at(1)["isRgb555"], 1);
    EXPECT_EQ(RunHeadless("at 1 dump\n").at(1)["isRgb555"], 0);
}

// A fine clock in nanoseconds with a millisecond tick count derived from it
// as the system's is: whole milliseconds since `tickOrigin`, plus `tickBase`,
// wrapping. A sleep ends `lateness` after the instant asked for.
struct FakeClock {
    uint64_t now = 0;
    uint64_t tickOrigin = 0;
    uint32_t tickBase = 0;
    uint64_t lateness = 0;
    int tickReads = 0, sleeps = 0;
    uint32_t Ticks() const { return tickBase + uint32_t((now - tickOrigin) / 1000000); }
    plat::WaitClock Clock() {
        return plat::WaitClock{[](void* c) {
                                   auto* f = static_cast<FakeClock*>(c);
                                   ++f->tickReads;
                                   return f->Ticks();
                               },
                               [](void* c) { return static_cast<FakeClock*>(c)->now; },
                               [](uint64_t instant, void* c) {
                                   auto* f = static_cast<FakeClock*>(c);
                                   ++f->sleeps;
                                   f->now = std::max(f->now, instant) + f->lateness;
                               },
                               this};
    }
};

constexpr uint64_t kMs = 1000000;

TEST(FrameFloor, AFrameThatTookFifteenMillisecondsOrMoreDoesNotWait) {
    for (uint64_t took : {15 * kMs, 16 * kMs, 40 * kMs}) {
        FakeClock c;
        c.tickBase = 1000;
        const uint64_t start = 7 * kMs + 300000;  // 1007 on the tick count
        c.now = start + took;
        plat::WaitOnClock(c.Ticks() - uint32_t(took / kMs), start, 15, c.Clock());
        EXPECT_EQ(c.sleeps, 0) << took;
        EXPECT_EQ(c.now, start + took) << took;
    }
}

struct ShortFrame {
    const char* name;
    uint64_t startFine;   // when the frame's tick was read, on the fine clock
    uint32_t tickBase;    // the tick count at the fine clock's zero
    uint64_t tookFine;    // how long the frame's work took
    uint64_t lateness;    // how late a sleep wakes
};

// The floor counts from the frame's own start, not from its tick rounded
// down: a frame read at x.999 ms must not end 14.001 ms later.
TEST(FrameFloor, AShortFrameSleepsToItsDeadlineAndIsNeverShorterThanTheFloor) {
    const ShortFrame cases[] = {
        {"read just after a tick step", 2 * kMs + 1000, 1000, 3 * kMs, 0},
        {"read just before a tick step", 2 * kMs + 999000, 1000, 3 * kMs, 0},
        {"nothing to draw", 5 * kMs + 500000, 1000, 0, 0},
        {"late wake-ups", 2 * kMs + 999999, 1000, 1 * kMs, 60000},
        {"the tick count wraps during the wait", 9 * kMs + 999000, 0xFFFFFFF0u, 2 * kMs, 0},
    };
    for (const ShortFrame& f : cases) {
        FakeClock c;
        c.tickBase = f.tickBase;
        c.lateness = f.lateness;
        c.now = f.startFine;
        const uint32_t since = c.Ticks();
        c.now += f.tookFine;
        plat::WaitOnClock(since, f.startFine, 15, c.Clock());
        EXPECT_GE(c.now - f.startFine, 15 * kMs) << f.name;
        EXPECT_LE(c.now - f.startFine, 15 * kMs + f.lateness) << f.name;  // on time
        EXPECT_GE(uint32_t(c.Ticks() - since), 15u) << f.name;
        // One sleep to the deadline: no spinning on the clock.
        EXPECT_EQ(c.sleeps, 1) << f.name;
        EXPECT_LE(c.tickReads, 2) << f.name;
    }
}

// Should the tick count lag the fine clock (read a moment later, or a clock
// that runs a hair slow), the floor still holds on the tick count too, and
// the wait for it sleeps in short steps instead of spinning.
TEST(FrameFloor, ATickCountThatLagsTheFineClockIsWaitedForBySleeping) {
    FakeClock c;
    c.tickBase = 500;
    c.now = 5 * kMs + 100000;  // the tick read, 505, just after its step...
    const uint32_t since = c.Ticks();
    const uint64_t sinceInstant = 4 * kMs + 900000;  // ...the fine one just before it
    plat::WaitOnClock(since, sinceInstant, 15, c.Clock());
    EXPECT_GE(uint32_t(c.Ticks() - since), 15u);
    EXPECT_GE(c.now, 20 * kMs);
    EXPECT_LE(c.now, 20 * kMs + 100000);  // no later than a step after the tick's
    EXPECT_GE(c.sleeps, 2);
    EXPECT_LE(c.sleeps, 3);
    EXPECT_LE(c.tickReads, c.sleeps + 1);
}

}  // namespace
