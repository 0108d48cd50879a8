// Runs the real program with any command line, for the tests of the command
// line itself: a time limit catches a start-up that hangs.
#pragma once
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

struct ProgramRun {
    std::filesystem::path program;  // default: the build's game
    std::vector<std::string> args;  // after the program's name
    std::filesystem::path dir;      // where it runs; default: a fresh copy of the data
    // Set for the run, e.g. {"SDL_VIDEODRIVER", "dummy"}.
    std::vector<std::pair<std::string, std::string>> env;
    double timeoutSeconds = 60;
    long fileSizeLimit = -1;  // RLIMIT_FSIZE in bytes, with SIGXFSZ as a shell leaves it (deadly)
};

struct ProgramResult {
    int exitCode = -1;  // 128 + signal when killed
    bool timedOut = false;
    std::string output;  // standard output and standard error together
};

ProgramResult RunProgram(const ProgramRun& run);

// Starts the program and returns at once; its output goes to `outputPath`.
pid_t StartProgram(const ProgramRun& run, const std::filesystem::path& outputPath);
// Waits for a started program; kills it after `timeoutSeconds`.
ProgramResult WaitProgram(pid_t pid, const std::filesystem::path& outputPath, double timeoutSeconds);
