#include "audio_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "headless_run.h"

namespace fs = std::filesystem;

namespace {

// A figure from the child's /proc status, in kB; 0 once it has gone.
long StatusKb(pid_t pid, const char* field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const size_t length = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, length, field) == 0) return std::atol(line.c_str() + length);
    return 0;
}

// True once the child runs the game: before its exec it is a copy of this
// test program, whose memory (large in a whole-suite run) it then counts.
bool RunsTheGame(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string field, name;
    status >> field >> name;  // "Name:" and the program's name
    return field == "Name:" && name == "lopstrike";
}

}  // namespace

bool UnderAddressSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#endif
#endif
    return false;
}

long SteadyResidentKb(const GameRun& run) {
    std::vector<long> late(run.residentKb.begin() + long(run.residentKb.size() / 2), run.residentKb.end());
    if (late.empty()) return 0;
    std::nth_element(late.begin(), late.begin() + long(late.size() / 2), late.end());
    return late[late.size() / 2];
}

GameRun RunGame(const std::string& script, const GameRunOptions& options) {
    const fs::path work = MakeTempDir("game-run");
    const fs::path dataDir = options.dataDir.empty() ? CopyOfGameData("game-run-data") : options.dataDir;
    const std::string scriptPath = options.scriptFile.empty() ? (work / "script.txt").string() : options.scriptFile.string();
    const std::string dumpPath = (work / "dump.jsonl").string(), outPath = (work / "output.txt").string();
    if (options.scriptFile.empty()) WriteFile(scriptPath, script);

    // Everything the child needs is made before the fork: after it, only
    // calls that are safe in a child of a threaded process.
    std::vector<std::string> args = {LOPSTRIKE_BIN};
    if (options.headless) args.insert(args.end(), {"--headless", "--script", scriptPath});
    else args.insert(args.end(), {"--replay", scriptPath});
    args.insert(args.end(), {"--dump", dumpPath});
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "SDL_", 4) != 0) env.emplace_back(*e);
    env.push_back("SDL_VIDEODRIVER=dummy");
    env.push_back("SDL_AUDIODRIVER=" + options.audioDriver);
    for (const auto& kv : options.environment) env.push_back(kv.first + "=" + kv.second);
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    for (std::string& e : env) envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const std::string dir = dataDir.string();

    GameRun run;
    const auto started = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        if (options.addressSpaceLimit) {
            const rlimit limit{options.addressSpaceLimit, options.addressSpaceLimit};
            setrlimit(RLIMIT_AS, &limit);
        }
        if (options.stackLimit) {
            const rlimit limit{options.stackLimit, options.stackLimit};
            setrlimit(RLIMIT_STACK, &limit);
        }
        dup2(out, 1);
        dup2(out, 2);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(out);
    int status = 0;
    rusage usage{};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kRunSeconds);
    for (;;) {
        if (RunsTheGame(pid)) {
            const long peak = StatusKb(pid, "VmPeak:"), resident = StatusKb(pid, "VmRSS:");
            const long residentPeak = StatusKb(pid, "VmHWM:");
            if (peak > 0) run.peakVirtualKb = peak;
            if (residentPeak > run.peakResidentKb) run.peakResidentKb = residentPeak;
            if (resident > 0) run.residentKb.push_back(resident);
        }
        if (wait4(pid, &status, WNOHANG, &usage) == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            run.exitCode = kTimedOut;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (run.exitCode != kTimedOut)
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Not the child's ru_maxrss: on Linux a child that execs after the fork
    // keeps the high-water mark of the image it was forked from, this test
    // program's, which is large in a whole-suite run.
    run.output = ReadFile(outPath);
    std::istringstream dumps(ReadFile(dumpPath));
    std::string line, last;
    while (std::getline(dumps, line)) {
        if (line.empty()) continue;
        if (last.empty()) run.opening = nlohmann::json::parse(line);
        last = line;
    }
    if (!last.empty()) run.closing = nlohmann::json::parse(last);
    return run;
}
