// The crosshair: relative movement, clamps, the aim point and held buttons.
#include <gtest/gtest.h>

#include "headless_run.h"

namespace {

struct MoveCase {
    int dx, dy;
    int x, y;  // the crosshair after the move, from (320, 240)
};

TEST(Crosshair, MovesOneCountPerPixelAndClampsAtItsLimits) {
    // The x limits are 16 and 624, the y limits 0 and 455. The cases go past each limit, stop one
    // pixel inside (623, 454), land exactly on one (16, 0), and use huge counts whose sum with the
    // start still fits in 32 bits.
    const MoveCase cases[] = {
        {700, 0, 624, 240}, {-370, 0, 16, 240}, {0, 300, 320, 455}, {0, -250, 320, 0},
        {303, 214, 623, 454}, {-304, -240, 16, 0}, {2000000000, -2000000000, 624, 0},
    };
    std::string script = "frames 40\n";
    // Each case takes three frames: the move with its dump, then two to recentre. Seven cases
    // starting at frame 2 end at frame 22, within the 40 requested.
    int frame = 2;
    for (const MoveCase& c : cases) {
        script += "at " + std::to_string(frame) + " move " + std::to_string(c.dx) + " " +
                  std::to_string(c.dy) + "\nat " + std::to_string(frame) + " dump\n";
        // Back to the centre for the next case, in two readings since the clamp loses the excess.
        script += "at " + std::to_string(frame + 1) + " move -2000 -2000\n";
        // The previous move pinned the crosshair at (16, 0), so adding (304, 240) gives exactly
        // (320, 240).
        script += "at " + std::to_string(frame + 2) + " move 304 240\n";
        frame += 3;
    }
    ChildResult r = RunHeadless(script);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    frame = 2;
    for (const MoveCase& c : cases) {
        const auto& d = r.at(frame);
        EXPECT_EQ(d["crosshairX"], c.x) << c.dx << "," << c.dy;
        EXPECT_EQ(d["crosshairY"], c.y) << c.dx << "," << c.dy;
        EXPECT_EQ(d["aimX"], c.x - 16);
        EXPECT_EQ(d["aimY"], c.y);
        frame += 3;
    }
}

TEST(Crosshair, StartsAtTheCentreAndLosesMovementBeyondAClamp) {
    // Going back 10 from the clamp at 624 must give 614 at once; a remembered excess would hold it
    // at 624. The two moves of frame 4 add up: 614 + 7 + 3 = 624, and y becomes 241.
    ChildResult r = RunHeadless("at 1 dump\nat 2 move 5000 0\nat 3 move -10 0\nat 3 dump\n"
                                   "at 4 move 7 0\nat 4 move 3 1\nat 4 dump\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.at(1)["crosshairX"], 320);
    EXPECT_EQ(r.at(1)["aimX"], 304);
    EXPECT_EQ(r.at(1)["aimY"], 240);
    EXPECT_EQ(r.at(3)["crosshairX"], 614);
    EXPECT_EQ(r.at(4)["crosshairX"], 624);
    EXPECT_EQ(r.at(4)["crosshairY"], 241);
}

TEST(HeadlessRun, TheIssueExampleMovesTheCrosshairToTheRightEdge) {
    ChildResult r = RunHeadless("at 3 move 700 0\nat 5 dump\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.at(5)["crosshairX"], 624);
    EXPECT_EQ(r.at(5)["aimX"], 608);
}

}  // namespace
