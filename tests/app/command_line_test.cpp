// The command line: what it refuses, and files that are not files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "headless_run.h"
#include "session/setup_steps.h"

namespace fs = std::filesystem;

namespace {

// Without --headless the game would open a window: these drivers keep it
// off the screen, and a game that starts anyway runs into the time limit.
const EnvChanges kDummyDrivers = {
    {"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}};

// Passes the arguments exactly as given, so a test can leave out --headless or --script and see
// what the program says. Tests that expect an immediate refusal mostly shorten the limit to 10
// seconds.
ChildResult RunWithDummyDrivers(const std::vector<std::string>& args, double timeout = 20) {
    ChildSpec run;
    run.args = args;
    run.env = kDummyDrivers;
    run.timeoutSeconds = timeout;
    return RunGameChild(run);
}

// Moves on by one character after each hit, so overlapping matches count too: "aa" in "aaa" is
// found at 0 and at 1, which gives 2. The tests use it where a message must appear exactly once,
// which a plain find could not show.
size_t Count(const std::string& text, const std::string& word) {
    size_t n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
    return n;
}

fs::path Script(const std::string& text) {
    const fs::path path = MakeTempDir("cli-script") / "script.txt";
    WriteFile(path, text);
    return path;
}

// A folder, a named pipe with no writer and a device, each in a file's place.
struct NotAFile {
    const char* name;
    fs::path path;
};
// The order is part of the contract: ARecordingOrDumpThatCannotBeWrittenStopsBeforeStartUp takes
// entry 0 as the folder and entry 1 as the pipe.
std::vector<NotAFile> NotFiles() {
    const fs::path dir = MakeTempDir("not-files");
    fs::create_directory(dir / "folder");
    // EXPECT and not ASSERT, because an ASSERT returns without a value and this function has to
    // return its list.
    EXPECT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    return {{"folder", dir / "folder"}, {"pipe", dir / "pipe"}, {"device", "/dev/null"}};
}

TEST(CommandLine, ScriptWithoutHeadlessIsRefusedWithTheUsage) {
    ChildResult r = RunWithDummyDrivers({"--script", Script("frames 2\n").string()}, 10);
    EXPECT_FALSE(r.timedOut) << "the live game started";
    // Throughout these tests exit code 2 goes with a command line or script that is refused, and 1
    // with an output that cannot be written.
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find("--script needs --headless"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("usage: lopstrike"), std::string::npos) << r.output;
}

TEST(CommandLine, TheUsageNamesEveryFailStepAndAnUnknownOneIsRefused) {
    // Everything but the step name is valid here, so the refusal can only be about "disk".
    ChildResult r = RunWithDummyDrivers({"--headless", "--script", Script("frames 2\n").string(), "--fail-step", "disk"});
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find("no set-up step is called disk"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("--fail-step STEP"), std::string::npos) << r.output;
    ChildResult help = RunWithDummyDrivers({"--help"});
    EXPECT_EQ(help.exitCode, 0) << help.output;
    // Walks the session's own table, so a step added there has to appear in the help as well. The
    // space put before the name keeps it from matching the tail of a longer word.
    for (size_t i = 0; i < session::kSetupStepCount; ++i)
        EXPECT_NE(help.output.find(std::string(" ") + session::kSetupSteps[i].name), std::string::npos)
            << session::kSetupSteps[i].name;
    // A known one is taken (the sound card fails; the run goes on).
    ChildSpec o;
    o.args = {"--fail-step", "sound"};
    ChildResult known = RunHeadless("at 2 dump\n", o);
    EXPECT_EQ(known.exitCode, 0) << known.output;
}

// --help says what each option does for a player, and keeps the options for
// tests and measuring apart; a mistake names the option it is about.
TEST(CommandLine, TheHelpSaysWhatEachOptionDoesAndAMistakeNamesItsOption) {
    ChildResult help = RunWithDummyDrivers({"--help"});
    ASSERT_EQ(help.exitCode, 0) << help.output;
    const std::string& h = help.output;
    // These two offsets serve as borders: the loop below places an option by whether its line
    // starts before or after them, which is why their order is asserted first.
    const size_t players = h.find("For players:"), tests = h.find("For tests and measuring:");
    ASSERT_NE(players, std::string::npos) << h;
    ASSERT_NE(tests, std::string::npos) << h;
    ASSERT_LT(players, tests) << h;
    // Returns the help line of one option without its newlines, or an empty string if there is
    // none, so the checks below fail instead of throwing. With the newline before the option at 10
    // and the next at 50, it takes 39 characters from 11. On a last line without a newline the
    // length becomes huge and substr stops at the end of the text.
    auto line = [&](const std::string& option) {
        const size_t at = h.find("\n  " + option + " ");
        return at == std::string::npos ? std::string() : h.substr(at + 1, h.find('\n', at + 1) - at - 1);
    };
    for (const char* option : {"--windowed", "--autoplay", "--record FILE", "--replay FILE", "--help", "--version"}) {
        // The newline and two spaces tie the match to the start of an option's line, so a mention
        // inside another description does not count. An option that is not found gives npos, the
        // largest size_t, and fails the "at < tests" half.
        const size_t at = h.find("\n  " + std::string(option) + " ");
        EXPECT_TRUE(at > players && at < tests) << option << " among the players' options\n" << h;
    }
    for (const char* option : {"--headless", "--script FILE", "--dump OUT", "--fail-step STEP"})
        EXPECT_GT(h.find("\n  " + std::string(option) + " "), tests) << option << " among the tests' options\n" << h;
    EXPECT_NE(line("--autoplay").find("the game plays itself"), std::string::npos) << h;
    EXPECT_NE(line("--version").find("prints the version"), std::string::npos) << h;
    for (const char* control : {"mouse", "left", "right", "shotgun", "machine gun", "Esc quits", "gamepad", "Back held"})
        EXPECT_NE(h.find(control), std::string::npos) << control << "\n" << h;

    struct Mistake {
        std::vector<std::string> args;
        // The exact beginning of the output, newline included, so extra words on that first line
        // fail the test.
        const char* said;
    } mistakes[] = {
        {{"--fulscreen"}, "lopstrike: unknown option --fulscreen\n"},
        {{"--windowed", "extra"}, "lopstrike: unexpected argument extra\n"},
        {{"--record"}, "lopstrike: --record needs a file to write\n"},
        {{"--headless"}, "lopstrike: --headless needs --script FILE\n"},
    };
    for (const Mistake& m : mistakes) {
        ChildResult r = RunWithDummyDrivers(m.args, 10);
        EXPECT_FALSE(r.timedOut) << m.said;
        EXPECT_EQ(r.exitCode, 2) << m.said << r.output;
        // Searching backwards from position 0 can only match at position 0, so this asks whether
        // the output starts with the message. Anything printed before it fails.
        EXPECT_EQ(r.output.rfind(m.said, 0), 0u) << r.output;
        EXPECT_NE(r.output.find("usage: lopstrike"), std::string::npos) << r.output;
    }
}

// The list is the one the platform's set-up steps use: a step added to the
// platform and not to the list could not be chosen, and the other way round.
TEST(CommandLine, TheStepListIsTheNamesTheSessionAsksAbout) {
    std::set<std::string> asked, recorded;
    // Group 1 is the function called and group 2 the step's name. Only a name written as a literal
    // directly inside the parentheses is seen, in lower-case letters and hyphens. The raw string
    // needs its "re" delimiter because the pattern itself contains a parenthesis followed by a
    // quote.
    const std::regex call(R"re((StepFails|RecordFailedStep)\("([a-z-]+)"\))re");
    for (const char* folder : {"session", "platform"}) {
        for (const auto& entry : fs::directory_iterator(fs::path(LOPSTRIKE_SOURCE_DIR) / "src" / folder)) {
            if (!entry.is_regular_file()) continue;
            // Has to be a named variable that outlives the loop below: the regex iterator keeps
            // pointers into the text and does not copy it.
            const std::string text = ReadFile(entry.path());
            std::set<std::string> here;
            for (std::sregex_iterator m(text.begin(), text.end(), call), end; m != end; ++m) {
                ((*m)[1] == "StepFails" ? asked : recorded).insert((*m)[2]);
                // Collected per file, so that a failure below can name the file that holds the
                // call.
                here.insert((*m)[2]);
            }
            // The machine does what it is asked: the session fails a step before asking it.
            if (std::string(folder) == "platform") {
                EXPECT_TRUE(here.empty()) << entry.path();
            }
        }
    }
    std::set<std::string> listed, recordable;
    for (size_t i = 0; i < session::kSetupStepCount; ++i) {
        listed.insert(session::kSetupSteps[i].name);
        if (session::kSetupSteps[i].recordable) recordable.insert(session::kSetupSteps[i].name);
    }
    // Comparing whole sets catches a difference in either direction, and a step asked about in
    // several places still counts once.
    EXPECT_EQ(listed, asked);
    EXPECT_EQ(recordable, recorded);
}

TEST(CommandLine, AScriptOrReplayThatIsNotARegularFileIsRefusedAtOnce) {
    for (const NotAFile& f : NotFiles()) {
        for (const char* option : {"--script", "--replay"}) {
            std::vector<std::string> args{option, f.path.string()};
            // Only --script gets --headless. The --replay runs go without it, so a replay that was
            // wrongly accepted would start the live game under the dummy drivers.
            if (std::string(option) == "--script") args.insert(args.begin(), "--headless");
            ChildResult r = RunWithDummyDrivers(args, 10);
            // Opening a pipe for reading normally blocks until a writer comes, so a program that
            // opened it before checking what it is would hang here until the limit.
            EXPECT_FALSE(r.timedOut) << option << " " << f.name;
            EXPECT_EQ(r.exitCode, 2) << option << " " << f.name << ": " << r.output;
            EXPECT_NE(r.output.find("is not a regular file"), std::string::npos) << f.name << ": " << r.output;
        }
    }
    ChildResult missing = RunWithDummyDrivers({"--headless", "--script", "/nonexistent-folder/script.txt"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.output.find("cannot read the script /nonexistent-folder/script.txt: No such file"),
              std::string::npos)
        << missing.output;
}

TEST(CommandLine, ARecordingOrDumpThatCannotBeWrittenStopsBeforeStartUp) {
    const std::vector<NotAFile> notFiles = NotFiles();
    // The device from NotFiles is left out because /dev/null is a valid place for a dump, as the
    // --record runs below rely on.
    const std::vector<std::pair<std::string, fs::path>> places = {
        {"folder", notFiles[0].path}, {"pipe", notFiles[1].path}, {"missing folder", "/nonexistent-folder/out.txt"}};
    const fs::path script = Script("at 1 dump\nframes 3\n");
    for (const auto& [name, path] : places) {
        for (const char* option : {"--record", "--dump"}) {
            // A dump may go to a pipe, for a reader to take it as it comes.
            if (name == "pipe" && std::string(option) == "--dump") continue;
            // The dump would go to the screen when it cannot go to its file.
            std::vector<std::string> args{"--headless", "--script", script.string(), option, path.string()};
            // Gives the dump a place that works, so the recording is the only output that can stop
            // the run.
            if (std::string(option) == "--record") args.insert(args.end(), {"--dump", "/dev/null"});
            ChildResult r = RunWithDummyDrivers(args, 10);
            EXPECT_FALSE(r.timedOut) << option << " " << name;
            EXPECT_EQ(r.exitCode, 1) << option << " " << name << ": " << r.output;
            EXPECT_NE(r.output.find(std::string("cannot write the ") +
                                    (std::string(option) == "--dump" ? "dump " : "recording ") + path.string()),
                      std::string::npos)
                << option << " " << name << ": " << r.output;
            EXPECT_EQ(r.output.find("{\"frame\":"), std::string::npos) << "it ran: " << r.output.substr(0, 200);
        }
    }
    // A device swallows a recording: refused too.
    ChildResult device = RunWithDummyDrivers({"--headless", "--script", script.string(), "--record", "/dev/full"});
    EXPECT_EQ(device.exitCode, 1) << device.output;
    // Writes to /dev/full fail for lack of space, yet the message expected is about the kind of
    // file: the refusal comes from the check and not from a failed write.
    EXPECT_NE(device.output.find("cannot write the recording /dev/full: it is not a regular file"),
              std::string::npos)
        << device.output;
}

TEST(CommandLine, ADumpGoesToAPipeWithAReader) {
    const fs::path pipe = MakeTempDir("dump-pipe") / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    ChildSpec run;
    run.args = {"--headless", "--script", Script("at 1 dump\nframes 3\n").string(), "--dump", pipe.string()};
    run.timeoutSeconds = 20;
    GameChild game;
    // Started and finished in two steps because the pipe must be read while the game runs. Waiting
    // for the game first would leave its dump without a reader.
    game.Start(run);
    const std::string lines = ReadFile(pipe);  // until the program closes its end
    ChildResult r = game.Finish();
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // One dump asked for in frame 1 and one made at the end of the run, after frame 3.
    EXPECT_EQ(Count(lines, "{\"frame\":"), 2u) << lines.substr(0, 200);
}

TEST(CommandLine, ADumpWhoseWritesFailIsReportedOnceAndTheRunFails) {
    // /dev/full can be opened, so the run starts and the error comes only with the writes. The
    // script asks for two dumps and the end adds another, but the message must come once.
    ChildResult r = RunWithDummyDrivers({"--headless", "--script", Script("at 1 dump\nat 2 dump\nframes 3\n").string(),
                           "--dump", "/dev/full"});
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_EQ(Count(r.output, "cannot write the dump /dev/full: No space left on device"), 1u) << r.output;
}

TEST(CommandLine, ARecordingWhoseWritesFailLaterIsReportedOnceAndKeepsItsWholeFrames) {
    const fs::path dir = MakeTempDir("record-full");
    const fs::path recording = dir / "rec.txt";
    std::string script = "seed 3\n";
    // Gives every frame a mouse move of its own, with the second number going 1, 2, 0 and round
    // again, so the recording keeps growing until it meets the limit.
    for (int f = 1; f <= 400; ++f) script += "at " + std::to_string(f) + " move 1 " + std::to_string(f % 3) + "\n";
    ChildSpec run;
    run.args = {"--headless", "--script", Script(script).string(), "--record", recording.string(), "--dump",
                "/dev/null"};
    run.fileSizeLimit = 3000;  // room for about a quarter of the session
    ChildResult r = RunGameChild(run);
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_EQ(Count(r.output, "cannot write the recording"), 1u) << r.output;
    std::smatch kept;
    // Asserted because the number is converted next, and std::stoi throws on the empty text of a
    // failed match.
    ASSERT_TRUE(std::regex_search(r.output, kept, std::regex("it keeps frames 1 to ([0-9]+)"))) << r.output;
    const int frames = std::stoi(kept[1]);
    // Loose bounds on purpose: above 20 shows that a real part was kept, below 400 that the limit
    // did cut it.
    EXPECT_GT(frames, 20);
    EXPECT_LT(frames, 400);
    // What it kept replays as it was played.
    const std::string text = ReadFile(recording);
    ASSERT_LE(text.size(), 3000u);
    // The file must close with the same count as the message and nothing after it: for "frames 1
    // to 100" its last line is "frames 100". A half-written line at the end would fail here.
    EXPECT_EQ(text.substr(text.rfind("frames")), "frames " + std::to_string(frames) + "\n");
    // A recording is itself a script, so it can be run with a dump added at its last frame. The
    // original script, stopped at the same frame, has to end in the same state.
    ChildResult replay = RunHeadless(text + "at " + std::to_string(frames) + " dump\n");
    ChildResult played = RunHeadless(script + "frames " + std::to_string(frames) + "\n");
    ASSERT_EQ(replay.exitCode, 0) << replay.output;
    EXPECT_EQ(replay.last(), played.last());
}

TEST(CommandLine, AScreenshotThatCannotBeWrittenIsReportedOnce) {
    ChildResult r = RunHeadless("at 2 shot /nonexistent-folder/a.bmp\nat 3 shot /nonexistent-folder/b.bmp\n");
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_EQ(Count(r.output, "cannot write the screenshot"), 1u) << r.output;
    EXPECT_NE(r.output.find("/nonexistent-folder/a.bmp after frame 2"), std::string::npos) << r.output;
    // Without a "frames" line the run ends one frame after the last command: the last one is at 3,
    // so the final dump is of frame 4.
    EXPECT_EQ(r.last()["frame"], 4);  // the run went on
}

TEST(Script, AByteOrderMarkAtTheStartIsSkipped) {
    // The literal is split after the mark because a hex escape takes in every hex digit that
    // follows, and the "a" of "at" is one.
    ChildResult r = RunHeadless("\xEF\xBB\xBF" "at 2 dump\nframes 3\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.at(2)["frame"], 2);
    EXPECT_EQ(r.last()["frame"], 3);
    // Only at the start: elsewhere it is not part of any command.
    ChildResult inside = RunHeadless("frames 3\n\xEF\xBB\xBF" "at 2 dump\n");
    EXPECT_EQ(inside.exitCode, 2) << inside.output;
}

TEST(Script, FramesZeroIsAMalformedLine) {
    ChildResult r = RunHeadless("seed 5\nframes 0\nat 1 dump\n");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.output.find("line 2"), std::string::npos) << r.output;
    EXPECT_TRUE(r.dumps.empty());
}

TEST(Script, TheDefaultFrameCountAfterTheLastFrameThereIsDoesNotWrap) {
    // Esc in frame 3 closes the program after frame 4, long before the end.
    ChildResult r = RunHeadless("at 4294967295 dump\nat 3 esc\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // The single dump is the one made at the end; the one asked for in the far frame is never
    // reached.
    ASSERT_EQ(r.dumps.size(), 1u) << r.output;
    EXPECT_EQ(r.last()["frame"], 4);
    EXPECT_EQ(r.last()["quitRequested"], 1);
}

}  // namespace
