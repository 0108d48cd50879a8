// Every failure says so and ends in exit code 1, never in a success or a
// silent kill: a fatal error, an output that cannot be written (a full disk,
// a file size limit), standard streams that are closed or lead nowhere, and
// two names of one output file.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "file_fixtures.h"
#include "headless_run.h"
#include "install_fixture.h"

namespace fs = std::filesystem;

namespace {

size_t Count(const std::string& text, const std::string& word) {
    size_t n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
    return n;
}

fs::path Script(const std::string& text) {
    const fs::path path = MakeTempDir("failure-script") / "script.txt";
    WriteFile(path, text);
    return path;
}

// Every line parses as a dump: nothing else got into the file.
bool AllDumps(const std::string& text, std::string* bad) {
    for (const std::string& line : Lines(text)) {
        const nlohmann::json d = nlohmann::json::parse(line, nullptr, false);
        if (d.is_discarded() || !d.contains("frame")) {
            *bad = line.substr(0, 120);
            return false;
        }
    }
    return true;
}

// A game the player starts and leaves alone, saving at the title at its end.
const std::string kIdleGame = "frames 1700\nat 2 buttons L\nat 3 buttons -\n";

TEST(FailuresSaid, AFatalSetUpErrorInAWindowEndsWithExitCodeOne) {
    for (const char* step : {"display", "mouse"}) {
        ChildSpec run;
        run.args = {"--fail-step", step, "--replay", Script("frames 50\n").string()};
        run.env = {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}};
        run.timeoutSeconds = 30;
        ChildResult r = RunGameChild(run);
        EXPECT_FALSE(r.timedOut) << step;
        EXPECT_EQ(r.exitCode, 1) << step << ": " << r.output;
        EXPECT_EQ(Count(r.output, "Error Message: "), 1u) << step << ": " << r.output;
    }
}

// A file size limit (ulimit -f) on each thing the game writes: the write
// fails, is said once, and the run ends with 1, where SIGXFSZ would kill it.
// The limit holds for the output file too: for the save, two bytes leave no
// room for its message (the in-process save tests read it), only for the
// exit code and the untouched best.
TEST(FailuresSaid, AFileSizeLimitFailsTheWriteInsteadOfKillingTheGame) {
    struct Case {
        const char* name;
        std::string script;
        bool dumpToFile;
        long limit;
        const char* said;  // or null
    } cases[] = {
        {"the dump", "frames 20\nat 5 dump\nat 6 dump\nat 7 dump\n", true, 40000, "cannot write the dump"},
        {"a screenshot", "frames 5\nat 2 shot shot.bmp\nat 3 shot other.bmp\n", false, 40000,
         "cannot write the screenshot shot.bmp after frame 2: File too large"},
        {"the save", kIdleGame, false, 2, nullptr},
    };
    for (const Case& c : cases) {
        const fs::path dir = CopyOfGameData("size-limit");
        WriteFile(dir / "hiscore.dat", std::string("\x07\x00\x00\x00", 4));
        ChildSpec run;
        run.dir = dir;
        run.args = {"--headless", "--script", Script(c.script).string(), "--dump",
                    c.dumpToFile ? (dir / "dump.jsonl").string() : "/dev/null"};
        run.fileSizeLimit = c.limit;
        ChildResult r = RunGameChild(run);
        EXPECT_EQ(r.exitCode, 1) << c.name << ": " << r.output;
        if (c.said) {
            EXPECT_EQ(Count(r.output, c.said), 1u) << c.name << ": " << r.output;
        }
        EXPECT_EQ(ReadFile(dir / "hiscore.dat"), std::string("\x07\x00\x00\x00", 4)) << c.name;
        for (const std::string& name : NamesIn(dir))
            EXPECT_EQ(name.rfind("hiscore.dat.new", 0), std::string::npos) << c.name << ": " << name << " was left";
    }
}

TEST(FailuresSaid, AScreenshotOnAFullDiskIsSaidAndTheRunFails) {
    ChildResult r = RunHeadless("frames 4\nat 2 shot /dev/full\n");
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_EQ(Count(r.output, "cannot write the screenshot /dev/full after frame 2: No space left on device"), 1u)
        << r.output;
    EXPECT_EQ(r.last()["frame"], 4) << "the run went on";
}

// Standard streams closed by whoever started the game: no file the game
// opens may take their place. Started outside its data, the headless game
// says so on standard error once its dump and recording are open.
TEST(FailuresSaid, ClosedStandardStreamsNeverLeadIntoTheGamesOwnFiles) {
    for (const char* closing : {"2>&-", "<&- >&- 2>&-"}) {
        const fs::path noData = MakeTempDir("closed-streams"), work = MakeTempDir("closed-streams-work");
        const fs::path recording = work / "rec.txt";
        ChildSpec options;
        options.launcher = {"sh", "-c", "exec \"$@\" --record '" + recording.string() + "' " + closing, "sh"};
        options.dir = noData;
        options.workDir = work;
        ChildResult r = RunHeadlessInChild("frames 30\nat 3 move 5 5\nat 10 dump\n", options);
        EXPECT_EQ(r.exitCode, 0) << closing << ": " << r.output;
        std::string bad;
        const std::string dumps = ReadFile(work / "dump.jsonl");
        EXPECT_TRUE(AllDumps(dumps, &bad)) << closing << ": " << bad;
        EXPECT_EQ(Lines(dumps).size(), 2u) << closing;
        const std::string recorded = ReadFile(recording);
        EXPECT_EQ(recorded.find("lopstrike:"), std::string::npos) << closing << ":\n" << recorded;
        // The recording replays whole, as the session went.
        ChildSpec o;
        o.dir = noData;
        ChildResult replay = RunHeadless(recorded + "at 10 dump\n", o);
        EXPECT_EQ(replay.exitCode, 0) << closing << ": " << replay.output;
        EXPECT_EQ(replay.output.find("early"), std::string::npos) << closing << ": " << replay.output;
        if (!r.dumps.empty() && !replay.dumps.empty()) {
            EXPECT_EQ(replay.at(10), r.dumps.front()) << closing;
        }
    }
}

// A dump sent to a standard output that is closed has nowhere to go: the
// run is refused before anything is written.
TEST(FailuresSaid, ADumpToAClosedStandardOutputIsRefused) {
    const fs::path work = MakeTempDir("closed-stdout");
    ChildSpec options;
    // The program, --headless, --script and the script, without the runner's --dump.
    options.launcher = {"sh", "-c", "exec \"$1\" \"$2\" \"$3\" \"$4\" >&-", "sh"};
    options.dir = CopyOfGameData("closed-stdout-data");
    options.workDir = work;
    ChildResult r = RunHeadlessInChild("frames 3\n", options);
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_EQ(Count(r.output, "cannot write the dump to standard output: it is closed"), 1u) << r.output;
}

// Standard error's reader gone (a pipe closed): the game plays on, and what
// it says there is dropped, where SIGPIPE would kill it.
TEST(FailuresSaid, AStandardErrorWithoutAReaderDoesNotKillTheGame) {
    const fs::path noData = MakeTempDir("broken-stderr"), work = MakeTempDir("broken-stderr-work");
    ChildSpec options;
    options.launcher = {"perl", "-e", "pipe(R, W) or die; close R; open(STDERR, '>&', \\*W) or die; exec @ARGV"};
    options.dir = noData;
    options.workDir = work;
    ChildResult r = RunHeadlessInChild("frames 30\nat 10 dump\n", options);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    ASSERT_EQ(r.dumps.size(), 2u) << r.output;
    EXPECT_EQ(r.last()["frame"], 30);
}

}  // namespace
