#include <cstdio>
#include <cstring>

#include "app/application.h"
#include "platform/headless.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: lopstrike [--windowed]\n"
                 "       lopstrike --headless --script FILE [--dump OUT]\n");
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
        else if (std::strcmp(a, "--script") == 0) { if (!value(&options.scriptPath)) return Usage(); }
        else if (std::strcmp(a, "--dump") == 0) { if (!value(&options.dumpPath)) return Usage(); }
        else if (std::strcmp(a, "--fail-step") == 0) { if (!value(&options.failStep)) return Usage(); }
        else return Usage();
    }
    if (options.headless) {
        if (!options.scriptPath) return Usage();
        plat::ScriptError error;
        if (!plat::LoadScript(options.scriptPath, &error)) {
            std::fprintf(stderr, "lopstrike: bad script: %s\n", error.text);
            return 2;
        }
    }
    return RunGame(options);
}
