// A recorded session of hours is a script of a million frames; reading it
// must not take longer than playing it. Lines come in any order, and a frame
// may be named again far from its first line.
#include <gtest/gtest.h>

#include <string>

#include "headless_run.h"

namespace {

TEST(LongScript, TwoHundredThousandFramesInReverseOrderAreReadInFull) {
    std::string script = "frames 3\nat 2 dump\n";
    script.reserve(200000 * 20);
    for (int f = 200000; f >= 1; --f) script += "at " + std::to_string(f) + " move 1 0\n";
    script += "at 2 move 0 5\n";
    ChildResult r = RunHeadless(script);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // The title frames read the mouse too: frames 1 and 2 moved it.
    EXPECT_EQ(r.at(2)["crosshairX"], 322);
    EXPECT_EQ(r.at(2)["crosshairY"], 245);
}

}  // namespace
