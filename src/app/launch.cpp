/*
 * Turns the command line into LaunchOptions and settles the script and the outputs before the game
 * starts. PrepareLaunch feeds the arguments to TakeOption, which looks them up in two tables, then
 * refuses combinations that do not fit, loads the script or recording, and only after that opens
 * the dump and the recording. It gives 2 for a mistake in the arguments or the script, 1 for an
 * output that cannot be had, and 0 once --help or --version is answered. FinalExitCode is for the
 * other end of the run.
 */
#include "app/launch.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/data_folder.h"
#include "app/version.h"
#include "core/fatal_error.h"
#include "game/hud.h"
#include "session/headless.h"
#include "session/recorder.h"
#include "session/run_files.h"
#include "session/setup_steps.h"

namespace {

// Asked for (--help), it goes to standard output; after a mistake, to standard error.
int Usage(const char* problem = nullptr, FILE* out = stderr) {
    if (problem) std::fprintf(stderr, "lopstrike: %s\n", problem);
    std::fprintf(out,
                 "usage: lopstrike [--windowed] [--autoplay | --replay FILE] [--record FILE] [--dump OUT]\n"
                 "       lopstrike --headless --script FILE [--autoplay] [--record FILE] [--dump OUT]\n"
                 "Bunnies parachute down: steer the crosshair with the mouse, fire the machine gun\n"
                 "with the left button and the shotgun with the right. Esc quits.\n"
                 "A gamepad: the left stick aims, right trigger or A fires the machine gun, left\n"
                 "trigger or B the shotgun, Start starts a game, Back held for a second quits.\n"
                 "\n"
                 "For players:\n"
                 "  --windowed       plays in a window instead of the whole screen\n"
                 "  --autoplay       the game plays itself\n"
                 "  --record FILE    writes the session to FILE as it is played, for --replay\n"
                 "  --replay FILE    plays a recording back in the window, at its own speed\n"
                 "  --help           prints this text\n"
                 "  --version        prints the version\n"
                 "  --verbose        says on standard error how the picture is presented\n"
                 "\n"
                 "For tests and measuring:\n"
                 "  --headless       runs on a script with no window, no sound and a virtual clock,\n"
                 "                   as fast as the machine allows\n"
                 "  --script FILE    the script for --headless (only with it)\n"
                 "  --dump OUT       writes the game's state as one JSON line after the frames the\n"
                 "                   script asks for and after the last (headless: standard output)\n"
                 "  --fail-step STEP makes one set-up step fail; STEP is one of:\n");
    int column = 0;
    for (size_t i = 0; i < session::kSetupStepCount; ++i) {
        const char* name = session::kSetupSteps[i].name;
        // Lines are kept within 76 characters, counting the space before the name: at column 70 a
        // name of five letters still fits and one of six starts a new line. The test for column >
        // 0 keeps a long name from leaving an empty line.
        if (column > 0 && column + 1 + int(std::strlen(name)) > 76) {
            std::fputc('\n', out);
            column = 0;
        }
        // fprintf gives the number of characters written, so the column includes the spaces: a
        // line's first name stands after four of them, the others after one.
        column += std::fprintf(out, "%s %s", column ? "" : "   ", name);
    }
    std::fputc('\n', out);
    // The stream decides the exit code: help that was asked for is a success, anything else a
    // mistake.
    return out == stdout ? 0 : 2;
}

using session::LaunchOptions;

struct FlagOption {
    const char* name;
    // A pointer to member lets a table row say which field to set, so a new flag needs a row and a
    // field but no code in TakeOption.
    bool LaunchOptions::*flag;
};
const FlagOption kFlagOptions[] = {{"--headless", &LaunchOptions::headless},
                                   {"--windowed", &LaunchOptions::windowed},
                                   {"--autoplay", &LaunchOptions::autoplay},
                                   {"--verbose", &LaunchOptions::verbose}};

// An option whose value is the next argument.
struct ValueOption {
    const char* name;
    const char* what;  // what the value is, for when it is missing
    const char* LaunchOptions::*value;
};
const ValueOption kValueOptions[] = {{"--script", "a script file", &LaunchOptions::scriptPath},
                                     {"--dump", "a file to write", &LaunchOptions::dumpPath},
                                     {"--fail-step", "a step's name", &LaunchOptions::failStep},
                                     {"--record", "a file to write", &LaunchOptions::recordPath},
                                     {"--replay", "a recording", &LaunchOptions::replayPath}};

// Takes argv[*i] (and its value); false, with the problem, when it is no option or lacks its value.
bool TakeOption(int argc, char** argv, int* i, LaunchOptions* options, char* problem, size_t problemSize) {
    const char* a = argv[*i];
    for (const FlagOption& f : kFlagOptions) {
        if (std::strcmp(a, f.name) != 0) continue;
        options->*f.flag = true;
        return true;
    }
    for (const ValueOption& v : kValueOptions) {
        if (std::strcmp(a, v.name) != 0) continue;
        // With --script as the last argument this gives "--script needs a script file".
        if (*i + 1 >= argc) {
            std::snprintf(problem, problemSize, "%s needs %s", a, v.what);
            return false;
        }
        // Moves the caller's index on to the value, so that its loop does not read the value as an
        // option. The value is taken as it stands, even with a leading dash, and the field points
        // into argv. An option given twice keeps the last value.
        options->*v.value = argv[++*i];
        return true;
    }
    std::snprintf(problem, problemSize, "%s %s", a[0] == '-' ? "unknown option" : "unexpected argument", a);
    return false;
}

// Before anything is opened for writing: the dump has somewhere to go, and
// no file the run writes is another that it reads or writes.
bool OutputsCanBeWritten(const LaunchOptions& options, char* why, size_t whySize) {
    // Only a headless run without --dump sends its dump to standard output, so a closed one
    // matters in no other case.
    if (options.headless && !options.dumpPath && options.standardOutputClosed) {
        std::snprintf(why, whySize, "cannot write the dump to standard output: it is closed");
        return false;
    }
    // Held in a variable because `reads` is filled with pointers into these strings, which must
    // outlive the check below.
    const std::vector<std::string> data = GameDataFiles();
    std::vector<session::RunFile> reads{{"the best body count", highScoreFile}};
    for (const std::string& name : data) reads.push_back({"the data file", name.c_str()});
    return session::RunFilesAreApart(options, reads.data(), reads.size(), why, whySize);
}

}  // namespace

int PrepareLaunch(int argc, char** argv, session::LaunchOptions* options) {
    char problem[300];
    for (int i = 1; i < argc; ++i) {
        // Arguments are taken in order, so --help answers only if those before it were good: after
        // an unknown option, that mistake is reported instead.
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return Usage(nullptr, stdout);
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("lopstrike %s\n", GameVersion());
            return 0;
        }
        if (!TakeOption(argc, argv, &i, options, problem, sizeof problem)) return Usage(problem);
    }
    // Combinations are checked once all arguments are in, so their order on the command line does
    // not matter. The next two checks together make --headless and --script come as a pair.
    if (options->headless && options->replayPath) return Usage("--replay plays in the window, not with --headless");
    if (options->headless && !options->scriptPath) return Usage("--headless needs --script FILE");
    if (options->scriptPath && !options->headless) return Usage("--script needs --headless");
    if (options->failStep && !session::IsSetupStep(options->failStep)) {
        // Said here because the message holds the name given; the usage text that follows ends
        // with the list of valid steps.
        std::fprintf(stderr, "lopstrike: no set-up step is called %s\n", options->failStep);
        return Usage();
    }
    ChooseDataFolder(options);
    // A recording is loaded by the same reader as a script. The checks above leave at most one of
    // the two paths set, and neither for ordinary play in the window, where this is null and
    // loading is skipped.
    const char* script = options->headless ? options->scriptPath : options->replayPath;
    if (script) {
        session::ScriptError error;
        if (!session::LoadScript(script, &error)) {
            // An error tied to a line gets the words "bad script"; one without a line number is
            // said by its text alone.
            std::fprintf(stderr, "lopstrike: %s%s\n", error.line > 0 ? "bad script: " : "", error.text);
            return 2;
        }
        // A notice does not stop the launch.
        if (const char* notice = session::ScriptNotice()) std::fprintf(stderr, "lopstrike: %s: %s\n", script, notice);
    }
    // Where the output goes is settled before start-up: a dump or recording
    // that cannot be written stops the program here, not after the session.
    char why[1024] = "";
    // Has to come before the two openings below: opening a file for writing can empty it, which
    // would destroy the input if --replay and --record named the same file. The message's "nothing
    // was written" also rests on this order.
    if (!OutputsCanBeWritten(*options, why, sizeof why)) {
        std::fprintf(stderr, "lopstrike: %s; nothing was written\n", why);
        return 1;
    }
    if (!session::OpenDumpOutput(options->dumpPath, why, sizeof why)) {
        std::fprintf(stderr, "lopstrike: cannot write the dump %s: %s\n", options->dumpPath, why);
        return 1;
    }
    // Opened last, so that a dump that cannot be written ends the launch before a recording is
    // begun.
    if (options->recordPath && !session::StartRecording(options->recordPath, options->headless, why, sizeof why)) {
        std::fprintf(stderr, "lopstrike: cannot write the recording %s: %s\n", options->recordPath, why);
        return 1;
    }
    return -1;
}

int FinalExitCode(int exitCode) {
    // A failure code from the run passes through unchanged; only a 0 can still be turned into a 1
    // below.
    if (exitCode != 0) return exitCode;
    return fatalMessageCount > 0 || session::HeadlessOutputFailed() ? 1 : 0;
}
