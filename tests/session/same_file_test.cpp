// Two names of one file among those a run reads and writes (the dump, the
// recording, the screenshots, the script or recording played, the best and
// the data files), also through links and /dev/fd names: refused at
// start-up with exit code 1, before anything is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "headless_run.h"

namespace fs = std::filesystem;

namespace {

// Starts the game with two names that lead to one file and checks that it refuses: exit code 1, a
// message naming both roles, and the files as they were. Each case gets its own folders, builds
// its arguments from them, and runs with its output caught in the work folder. The order in the
// loop matters: the files are written first, then the arguments are built, which may rewrite the
// script, and only then is the script's text kept for comparing. A second test runs the sharing
// that is allowed and expects exit code 0.
struct Places {
    fs::path data;    // the run's data folder, where it starts
    fs::path work;    // the test's files
    fs::path output;  // the run's standard output and error
};

// The arguments come from a function because the folders are made only when the case runs.
struct Case {
    const char* name;
    std::function<std::vector<std::string>(const Places&)> args;
    std::vector<std::string> named;  // the two roles the message must give
};

const std::string kScript = "frames 5\nat 2 dump\n";
const std::string kRecording =
    "# Lopstrike recording: replay with lopstrike --headless --script FILE\nseed 4\nat 3 move 2 2\nframes 5\n";

std::vector<std::string> Headless(const Places& p, std::vector<std::string> more) {
    std::vector<std::string> args{"--headless", "--script", (p.work / "script.txt").string()};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

TEST(SameFile, TwoNamesOfOneFileAreRefusedBeforeAnythingIsWritten) {
    const Case cases[] = {
        {"the dump and the recording under one new name",
         [](const Places& p) { return Headless(p, {"--dump", (p.work / "x").string(), "--record", (p.work / "x").string()}); },
         {"the dump", "the recording"}},
        {"the dump and the recording, a file of the test's",
         [](const Places& p) { return Headless(p, {"--dump", (p.work / "kept").string(), "--record", (p.work / "kept").string()}); },
         {"the dump", "the recording"}},
        {"the recording and the script it plays",
         [](const Places& p) { return Headless(p, {"--dump", "/dev/null", "--record", (p.work / "script.txt").string()}); },
         {"the recording", "the script"}},
        {"the recording through a link to the script",
         [](const Places& p) { return Headless(p, {"--dump", "/dev/null", "--record", (p.work / "link").string()}); },
         {"the recording", "the script"}},
        {"the dump by its /dev/fd name and the recording",
         [](const Places& p) { return Headless(p, {"--dump", "/dev/stdout", "--record", p.output.string()}); },
         {"the dump", "the recording"}},
        {"the dump on standard output and the recording",
         [](const Places& p) { return Headless(p, {"--record", p.output.string()}); },
         {"the dump on standard output", "the recording"}},
        {"the dump and the best",
         [](const Places& p) { return Headless(p, {"--dump", "hiscore.dat"}); }, {"the dump", "the best body count"}},
        {"the dump and a picture", [](const Places& p) { return Headless(p, {"--dump", "./gfx/gfx000.dat"}); },
         {"the dump", "the data file gfx/gfx000.dat"}},
        {"a screenshot and the recording",
         [](const Places& p) {
             // The shot's path is known only here, so this case replaces the script that the loop
             // wrote.
             WriteFile(p.work / "script.txt", kScript + "at 3 shot " + (p.work / "kept").string() + "\n");
             return Headless(p, {"--dump", "/dev/null", "--record", (p.work / "kept").string()});
         },
         {"the recording", "the screenshot"}},
        {"the recording played and the recording made, in the window",
         [](const Places& p) {
             // Built without Headless, as this case plays a recording in the window and passes no
             // script.
             return std::vector<std::string>{"--replay", (p.work / "replay.txt").string(), "--record",
                                             (p.work / "replay.txt").string()};
         },
         {"the recording", "the recording played"}},
    };
    for (const Case& c : cases) {
        // The work folder must be new for every case, since create_symlink throws when the link
        // already exists. The output path is set afterwards because it lies inside that folder.
        Places p{CopyOfGameData("same-file"), MakeTempDir("same-file-work"), {}};
        p.output = p.work / "output.txt";
        WriteFile(p.work / "script.txt", kScript);
        WriteFile(p.work / "replay.txt", kRecording);
        WriteFile(p.work / "kept", "the test's own\n");
        // The length is given because a plain C string would end at the first zero byte.
        WriteFile(p.data / "hiscore.dat", std::string("\x07\x00\x00\x00", 4));
        fs::create_symlink(p.work / "script.txt", p.work / "link");
        ChildSpec run;
        // The run starts in the data folder, so "hiscore.dat" and "./gfx/gfx000.dat" in the cases
        // name the files there.
        run.dir = p.data;
        run.args = c.args(p);
        // The replay case opens a window; SDL's dummy drivers serve it without a display or sound
        // card.
        run.env = {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}};
        const std::string script = ReadFile(p.work / "script.txt");
        const std::string picture = ReadFile(p.data / "gfx/gfx000.dat");
        // This makes /dev/stdout and p.output one file, which the two cases about standard output
        // rely on.
        run.workDir = p.work;  // its output goes to p.output
        run.timeoutSeconds = 30;
        ChildResult r = RunGameChild(run);
        EXPECT_EQ(r.exitCode, 1) << c.name << ": " << r.output;
        const size_t said = r.output.find("are the same file");
        EXPECT_NE(said, std::string::npos) << c.name << ": " << r.output;
        for (const std::string& role : c.named) {
            // With npos, rfind would search the whole output; the missing phrase is already
            // reported above.
            if (said == std::string::npos) break;
            // Searches backwards from the phrase, so a role named only after it does not count.
            EXPECT_NE(r.output.rfind(role, said), std::string::npos) << c.name << ": " << role << "\n" << r.output;
        }
        // Nothing was written: every file is as it was, and no new one was made.
        EXPECT_FALSE(fs::exists(p.work / "x")) << c.name;
        EXPECT_EQ(ReadFile(p.work / "kept"), "the test's own\n") << c.name;
        // The link leads to this file, so a write through the link would show here too.
        EXPECT_EQ(ReadFile(p.work / "script.txt"), script) << c.name;
        EXPECT_EQ(ReadFile(p.work / "replay.txt"), kRecording) << c.name;
        EXPECT_EQ(ReadFile(p.data / "hiscore.dat"), std::string("\x07\x00\x00\x00", 4)) << c.name;
        EXPECT_EQ(ReadFile(p.data / "gfx/gfx000.dat"), picture) << c.name;
        // Without --dump the dumps go to standard output, so a headless run that got as far as
        // frame 2 would show one here.
        EXPECT_EQ(r.output.find("{\"frame\""), std::string::npos) << c.name << ": it ran";
    }
}

// What may share a name: screenshots of one name (each replaces the one
// before) and devices such as /dev/null.
TEST(SameFile, ScreenshotsOfOneNameAndSharedDevicesAreNoClash) {
    const fs::path work = MakeTempDir("same-file-allowed");
    const std::string shot = (work / "shot.bmp").string();
    ChildSpec o;
    o.args = {};
    ChildResult twice = RunHeadless("frames 5\nat 2 shot " + shot + "\nat 4 shot " + shot + "\n", o);
    EXPECT_EQ(twice.exitCode, 0) << twice.output;
    EXPECT_TRUE(fs::exists(shot));
    ChildSpec run;
    const fs::path script = work / "script.txt";
    WriteFile(script, "frames 5\nat 2 shot /dev/null\n");
    run.args = {"--headless", "--script", script.string(), "--dump", "/dev/null"};
    ChildResult devices = RunGameChild(run);
    EXPECT_EQ(devices.exitCode, 0) << devices.output;
    // The dump went to the device, so an empty output means that there was no complaint either.
    EXPECT_EQ(devices.output, "");
}

}  // namespace
