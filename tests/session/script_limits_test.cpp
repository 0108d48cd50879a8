// Wrong files given as a script or a recording are refused at their first
// bad line, before the rest is read, in little memory and at once, and the
// reading needs no large stack frame.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dummy_drivers_run.h"
#include "headless_run.h"

namespace fs = std::filesystem;

namespace {

// A file of `head` followed by zeros to 1 GiB; sparse, so it costs no disk.
fs::path GigabyteAfter(const std::string& head) {
    const fs::path path = MakeTempDir("script-limits") / "wrong.dat";
    WriteFile(path, head);
    fs::resize_file(path, uint64_t(1) << 30);
    return path;
}

fs::path ScriptOf(const std::string& text) {
    const fs::path path = MakeTempDir("script-limits") / "script.txt";
    WriteFile(path, text);
    return path;
}

struct ScriptCase {
    const char* name;
    std::function<fs::path()> file;
    const char* says;  // the reason after "lopstrike: bad script: line 1: "
};

const std::string kNul(1, '\0');

const ScriptCase kScripts[] = {
    {"1 GiB of zeros", [] { return GigabyteAfter(""); }, "longer than any script line (1048576 bytes)"},
    {"a first line that is no script line, then 1 GiB", [] { return GigabyteAfter("this is no script\n"); },
     "unknown command: this is no script"},
    // Before NUL bytes were refused, the first four of these were taken.
    {"a NUL byte after a number", [] { return ScriptOf("seed 1" + kNul + "\nframes 2\n"); }, "a NUL byte in the line"},
    {"a NUL byte in a comment", [] { return ScriptOf("# a" + kNul + "b\nframes 2\n"); }, "a NUL byte in the line"},
    {"a NUL byte in a path", [] { return ScriptOf("at 1 shot a" + kNul + "b.bmp\nframes 2\n"); },
     "a NUL byte in the line"},
    {"a NUL byte after the frame count", [] { return ScriptOf("frames 5" + kNul + "\n"); }, "a NUL byte in the line"},
    {"a NUL byte after a command", [] { return ScriptOf("at 1 dump" + kNul + "\nframes 2\n"); },
     "a NUL byte in the line"},
    {"a NUL byte alone", [] { return ScriptOf(kNul + "\nframes 2\n"); }, "a NUL byte in the line"},
    {"a recording cut inside its first line", [] { return ScriptOf("# Lopstrike rec"); },
     "the recording ends before its first frame is whole"},
    {"a recording cut after its first line's last letter",
     [] { return ScriptOf("# Lopstrike recording: replay with lopstrike --headless --script FILE"); },
     "the recording ends before its first frame is whole"},
};

}  // namespace

TEST(ScriptLimits, EachWrongFileIsRefusedAtItsFirstLineInLittleMemoryAndAtOnce) {
    for (const ScriptCase& c : kScripts) {
        const fs::path file = c.file();
        for (const bool headless : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (headless ? ", as a script" : ", as a replay"));
            ChildSpec options;
            options.scriptFile = file;
            const ChildResult run =
                headless ? HeadlessOnDummyDrivers("", options) : ReplayOnDummyDrivers("", options);
            EXPECT_EQ(run.exitCode, 2) << run.output;
            EXPECT_NE(run.output.find(std::string("lopstrike: bad script: line 1: ") + c.says), std::string::npos)
                << run.output;
            EXPECT_TRUE(run.dumps.empty()) << "it never started";
            // Read whole first, a gigabyte held seven times that and took
            // many seconds; the limit here is generous.
            EXPECT_LT(run.peakResidentKb, 64 * 1024);
            EXPECT_LT(run.seconds, 10);
        }
    }
}

TEST(ScriptLimits, TheGameNeedsNoLargeStackFrame) {
    // A 64 KiB stack: a buffer of that size on it ended the program before it
    // could say that the script is missing.
    ChildSpec options;
    options.stackLimit = 64 << 10;
    options.scriptFile = MakeTempDir("script-stack") / "missing.txt";
    const ChildResult missing = HeadlessOnDummyDrivers("", options);
    EXPECT_EQ(missing.exitCode, 2) << missing.output;
    EXPECT_NE(missing.output.find("cannot read the script " + options.scriptFile.string() + ": No such file"),
              std::string::npos)
        << missing.output;
    options.scriptFile.clear();
    const ChildResult played = HeadlessOnDummyDrivers("at 20 buttons L\nat 21 buttons -\nat 30 buttons L\nframes 60\n", options);
    EXPECT_EQ(played.exitCode, 0) << played.output;
    EXPECT_EQ(played.last()["frame"], 60);
    const ChildResult live = ReplayOnDummyDrivers("at 20 buttons L\nat 21 buttons -\nat 30 buttons L\nframes 60\n", options);
    EXPECT_EQ(live.exitCode, 0) << live.output;
    EXPECT_EQ(live.last()["frame"], 60);
}
