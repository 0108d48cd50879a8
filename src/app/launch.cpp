#include "app/launch.h"

#include <cstdio>
#include <cstring>

#include "app/data_folder.h"
#include "session/headless.h"
#include "session/recorder.h"
#include "session/setup_steps.h"

namespace {

// Asked for (--help), it goes to standard output; after a mistake, to standard error.
int Usage(const char* problem = nullptr, FILE* out = stderr) {
    if (problem) std::fprintf(stderr, "lopstrike: %s\n", problem);
    std::fprintf(out,
                 "usage: lopstrike [--windowed] [--autoplay] [--record FILE] [--dump OUT]\n"
                 "       lopstrike [--windowed] --replay FILE [--record FILE] [--dump OUT]\n"
                 "       lopstrike --headless --script FILE [--dump OUT] [--record FILE] [--autoplay]\n"
                 "  --script runs a script only with --headless; --replay plays a script or a\n"
                 "  recording back in the window.\n"
                 "  --verbose says on standard error how the picture is presented.\n"
                 "  --fail-step STEP makes one set-up step fail, for tests; STEP is one of:\n");
    int column = 0;
    for (size_t i = 0; i < session::kSetupStepCount; ++i) {
        const char* name = session::kSetupSteps[i].name;
        if (column > 0 && column + 1 + int(std::strlen(name)) > 76) {
            std::fputc('\n', out);
            column = 0;
        }
        column += std::fprintf(out, "%s %s", column ? "" : "   ", name);
    }
    std::fputc('\n', out);
    return out == stdout ? 0 : 2;
}

}  // namespace

int PrepareLaunch(int argc, char** argv, session::LaunchOptions* options) {
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        auto value = [&](const char** out) {
            if (i + 1 >= argc) return false;
            *out = argv[++i];
            return true;
        };
        if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) return Usage(nullptr, stdout);
        else if (std::strcmp(a, "--headless") == 0) options->headless = true;
        else if (std::strcmp(a, "--windowed") == 0) options->windowed = true;
        else if (std::strcmp(a, "--autoplay") == 0) options->autoplay = true;
        else if (std::strcmp(a, "--verbose") == 0) options->verbose = true;
        else if (std::strcmp(a, "--script") == 0) { if (!value(&options->scriptPath)) return Usage(); }
        else if (std::strcmp(a, "--dump") == 0) { if (!value(&options->dumpPath)) return Usage(); }
        else if (std::strcmp(a, "--fail-step") == 0) { if (!value(&options->failStep)) return Usage(); }
        else if (std::strcmp(a, "--record") == 0) { if (!value(&options->recordPath)) return Usage(); }
        else if (std::strcmp(a, "--replay") == 0) { if (!value(&options->replayPath)) return Usage(); }
        else return Usage();
    }
    if (options->headless && options->replayPath) return Usage();
    if (options->headless && !options->scriptPath) return Usage();
    if (options->scriptPath && !options->headless) return Usage("--script needs --headless");
    if (options->failStep && !session::IsSetupStep(options->failStep)) {
        std::fprintf(stderr, "lopstrike: no set-up step is called %s\n", options->failStep);
        return Usage();
    }
    ChooseDataFolder(options);
    const char* script = options->headless ? options->scriptPath : options->replayPath;
    if (script) {
        session::ScriptError error;
        if (!session::LoadScript(script, &error)) {
            std::fprintf(stderr, "lopstrike: %s%s\n", error.line > 0 ? "bad script: " : "", error.text);
            return 2;
        }
        if (const char* notice = session::ScriptNotice()) std::fprintf(stderr, "lopstrike: %s: %s\n", script, notice);
    }
    // Where the output goes is settled before start-up: a dump or recording
    // that cannot be written stops the program here, not after the session.
    char why[256] = "";
    if (!session::OpenDumpOutput(options->dumpPath, why, sizeof why)) {
        std::fprintf(stderr, "lopstrike: cannot write the dump %s: %s\n", options->dumpPath, why);
        return 1;
    }
    if (options->recordPath && !session::StartRecording(options->recordPath, options->headless, why, sizeof why)) {
        std::fprintf(stderr, "lopstrike: cannot write the recording %s: %s\n", options->recordPath, why);
        return 1;
    }
    return -1;
}

int FinalExitCode(int exitCode) {
    return exitCode == 0 && session::HeadlessOutputFailed() ? 1 : exitCode;
}
