// The tick count wraps from 4294967295 to 0 after 49.7 days of uptime. A game
// played across the wrap must play exactly like the same game on a small
// clock: every timed rule (the weapon guard, the banner, the survival clock,
// the shotgun's timeline, the GameOver schedule and its return to the title)
// measures unsigned differences of ticks. Each case places the wrap at one of
// those moments and compares every dump field for field, the tick values
// taken relative to the run's starting clock.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>

#include "headless_run.h"

namespace {

using nlohmann::json;

constexpr int kSeed = 13;
constexpr int kFrames = 2100;
constexpr uint32_t kStep = 16;
constexpr uint32_t kSmallClock = 1000;

// Left held from the title click on, the crosshair sweeping the lower screen,
// the right button tapped every 90 frames: kills, shotgun blasts and, in the
// end, a landing, the statistics and the return to the title.
std::string GameScript(uint32_t clock, const std::string& dumps) {
    std::string s = "seed " + std::to_string(kSeed) + "\nclock " + std::to_string(clock) +
                    "\nstep " + std::to_string(kStep) + "\nframes " + std::to_string(kFrames) +
                    "\nat 2 buttons L\n";
    s += SweepLines(kFrames, {300, 340, 380, 420, 380, 340}, 18, 3);
    return s + dumps;
}

int State(const json& d) { return d["progress"]["state"].get<int>(); }

// Where the game's events fall on the small clock.
struct Landmarks {
    int landing = 0;      // first GameOver frame, to within four frames
    int backToTitle = 0;  // the end of the statistics, likewise
};

const Landmarks& FindLandmarks() {
    static const Landmarks found = [] {
        std::string dumps;
        for (int f = 4; f <= kFrames; f += 4) dumps += "at " + std::to_string(f) + " dump\n";
        ChildResult r = RunHeadlessKeeping(GameScript(kSmallClock, dumps), {"progress"});
        Landmarks m;
        for (const json& d : r.dumps) {
            const int f = d["frame"].get<int>();
            if (!m.landing && State(d) == 2) m.landing = f;
            // The held button starts the next game right after one title frame.
            if (m.landing && !m.backToTitle && State(d) != 2) m.backToTitle = f;
        }
        return m;
    }();
    return found;
}

// The clock for which the tick wraps to a small value during frame `frame`.
uint32_t ClockWrappingAt(int frame) {
    // Ticks of this run are all 7 modulo 16, so no frame reads exactly 0 and a
    // zero in a time field always means "never set".
    return uint32_t(0) - uint32_t(frame - 1) * kStep + 7u;
}

void Normalise(json& v, uint32_t clock) {
    const uint32_t t = v.get<uint32_t>();
    v = t == 0 ? json("unset") : json(uint32_t(t - clock));
}

json Normalised(json d, uint32_t clock) {
    Normalise(d["tick"], clock);
    for (const char* key : {"gameStartTime", "clockTickTime", "shotgunPressTime", "gameOverTime"})
        Normalise(d["progress"][key], clock);
    return d;
}

struct WrapCase {
    const char* name;
    // The frame in which the tick wraps, from the small clock's landmarks.
    int (*wrapFrame)(const Landmarks&);
    // The stretch dumped in every frame; elsewhere every fourth frame.
    int closeBefore, closeAfter;
};

void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.name; }

class TickWrap : public testing::TestWithParam<WrapCase> {};

TEST_P(TickWrap, PlaysTheSameAsOnASmallClock) {
    const Landmarks& marks = FindLandmarks();
    ASSERT_GT(marks.landing, 0) << "no bunny landed on the small clock";
    ASSERT_GT(marks.backToTitle, marks.landing) << "the statistics never ended";
    const WrapCase& c = GetParam();
    const int wrap = c.wrapFrame(marks);
    ASSERT_GT(wrap, 1);
    ASSERT_LT(wrap, kFrames);

    std::string dumps;
    for (int f = 1; f <= kFrames; ++f)
        if (f % 4 == 0 || (f >= wrap - c.closeBefore && f <= wrap + c.closeAfter))
            dumps += "at " + std::to_string(f) + " dump\n";
    const uint32_t wrapClock = ClockWrappingAt(wrap);
    // Only the ticks are kept; the runs are compared from their dump files.
    ChildResult small = RunHeadlessKeeping(GameScript(kSmallClock, dumps), {"tick"});
    ChildResult wrapped = RunHeadlessKeeping(GameScript(wrapClock, dumps), {"tick"});
    ASSERT_EQ(small.exitCode, 0) << small.output;
    ASSERT_EQ(wrapped.exitCode, 0) << wrapped.output;
    ASSERT_EQ(small.dumps.size(), wrapped.dumps.size());

    // The wrap really happens where the case says.
    const json& before = wrapped.at(wrap - 1);
    const json& after = wrapped.at(wrap);
    EXPECT_GT(before["tick"].get<uint32_t>(), 4294967295u - kStep);
    EXPECT_LT(after["tick"].get<uint32_t>(), kStep);

    EXPECT_EQ(FirstDumpDifference(small.dumpFile, wrapped.dumpFile,
                                  [&](json& a, json& b) {
                                      a = Normalised(std::move(a), kSmallClock);
                                      b = Normalised(std::move(b), wrapClock);
                                  }),
              "")
        << c.name << " (wrap in frame " << wrap << ")";
}

// The click starts the game in frame 2; the right button first goes down in
// frame 90.
const WrapCase kCases[] = {
    {"the 500 ms weapon guard", [](const Landmarks&) { return 2 + 12; }, 16, 30},
    {"the banner and the survival clock", [](const Landmarks&) { return 2 + 100; }, 45, 40},
    {"the shotgun timeline", [](const Landmarks&) { return 90 + 3; }, 8, 60},
    {"the GameOver song and statistics", [](const Landmarks& m) { return m.landing + 100; }, 30, 450},
    {"the return to the title", [](const Landmarks& m) { return m.backToTitle - 3; }, 40, 40},
};

INSTANTIATE_TEST_SUITE_P(Moments, TickWrap, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<WrapCase>& param) {
                             std::string name;
                             for (const char* p = param.param.name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

}  // namespace
