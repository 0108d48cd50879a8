// The recorder on its own, in this process.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "headless_run.h"
#include "session/recorder.h"

namespace {

// More than the recorder gathers for one write: the frame goes out in
// pieces, and still as whole lines, none lost.
TEST(Recorder, AFrameOfTensOfThousandsOfClockReadsIsWrittenInFull) {
    const auto path = MakeTempDir("recorder") / "rec.txt";
    char why[128] = "";
    ASSERT_TRUE(session::StartRecording(path.c_str(), false, why, sizeof why)) << why;
    session::RecordSeed(9);
    session::EndRecordedFrame(1, false);
    const uint32_t reads = 30000;
    for (uint32_t i = 0; i < reads; ++i) session::RecordTickRead(4000000000u + i);
    session::EndRecordedFrame(2, true);
    session::FinishRecording(2);
    EXPECT_FALSE(session::RecordingFailed());

    std::istringstream lines(ReadFile(path));
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, session::kRecordingMarker);
    std::getline(lines, line);
    EXPECT_EQ(line, "seed 9");
    std::getline(lines, line);
    std::istringstream words(line);
    std::string at, frame, verb;
    words >> at >> frame >> verb;
    EXPECT_EQ(at + " " + frame + " " + verb, "at 2 ticks");
    uint32_t expected = 4000000000u, value = 0, count = 0;
    while (words >> value) {
        ASSERT_EQ(value, expected++) << "value " << count;
        ++count;
    }
    EXPECT_EQ(count, reads);
    std::getline(lines, line);
    EXPECT_EQ(line, "at 2 dump");
    std::getline(lines, line);
    EXPECT_EQ(line, "frames 2");
    EXPECT_FALSE(std::getline(lines, line)) << line;
}

}  // namespace
