#include <cstdio>
#include <cstring>

#include "app/application.h"
#include "app/data_folder.h"
#include "platform/headless.h"
#include "platform/recorder.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: lopstrike [--windowed] [--autoplay] [--record FILE] [--dump OUT]\n"
                 "       lopstrike [--windowed] --replay FILE [--dump OUT]\n"
                 "       lopstrike --headless --script FILE [--dump OUT] [--record FILE] [--autoplay]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    plat::LaunchOptions options;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        auto value = [&](const char** out) {
            if (i + 1 >= argc) return false;
            *out = argv[++i];
            return true;
        };
        if (std::strcmp(a, "--headless") == 0) options.headless = true;
        else if (std::strcmp(a, "--windowed") == 0) options.windowed = true;
        else if (std::strcmp(a, "--autoplay") == 0) options.autoplay = true;
        else if (std::strcmp(a, "--script") == 0) { if (!value(&options.scriptPath)) return Usage(); }
        else if (std::strcmp(a, "--dump") == 0) { if (!value(&options.dumpPath)) return Usage(); }
        else if (std::strcmp(a, "--fail-step") == 0) { if (!value(&options.failStep)) return Usage(); }
        else if (std::strcmp(a, "--record") == 0) { if (!value(&options.recordPath)) return Usage(); }
        else if (std::strcmp(a, "--replay") == 0) { if (!value(&options.replayPath)) return Usage(); }
        else return Usage();
    }
    if (options.headless && options.replayPath) return Usage();
    if (options.headless && !options.scriptPath) return Usage();
    ChooseDataFolder(&options);
    const char* script = options.headless ? options.scriptPath : options.replayPath;
    if (script) {
        plat::ScriptError error;
        if (!plat::LoadScript(script, &error)) {
            std::fprintf(stderr, "lopstrike: bad script: %s\n", error.text);
            return 2;
        }
    }
    if (options.recordPath && !plat::StartRecording(options.recordPath, options.headless)) {
        std::fprintf(stderr, "lopstrike: cannot write the recording %s\n", options.recordPath);
        return 1;
    }
    return RunGame(options);
}
