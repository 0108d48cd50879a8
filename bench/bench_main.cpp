// Runs the frame benchmarks, then measures the whole program: start-up, and
// a long headless autoplay run's peak memory and speed. Prints a short table.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "bench/bench_game.h"
#include "platform/window.h"
#include "session/devices.h"
#include "session/session.h"

namespace fs = std::filesystem;

namespace {

bool gameStarted = false, gameOk = false;

// Keeps each benchmark's time per iteration in nanoseconds (the median when
// it was repeated).
class TableReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> ns;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
            ns[r.run_name.str()] = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit) * 1e9;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

struct ChildRun {
    bool ok = false;
    double seconds = 0;
    long maxRssKb = 0;
};

// Runs the program on a script in the data copy; wall time and peak memory.
ChildRun RunProgram(const std::string& script) {
    const fs::path scriptPath = fs::path(BenchDataCopy()) / "bench-script.txt";
    std::ofstream(scriptPath) << script;
    ChildRun result;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(BenchDataCopy().c_str()) != 0) _exit(127);
        if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(127);
        execl(LOPSTRIKE_BIN, LOPSTRIKE_BIN, "--headless", "--script", scriptPath.c_str(), "--dump",
              "/dev/null", static_cast<char*>(nullptr));
        _exit(127);
    }
    if (pid < 0) return result;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return result;
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    result.maxRssKb = usage.ru_maxrss;
    return result;
}

const char* Verdict(bool met) { return met ? "ok" : "MISSED"; }

}  // namespace

const std::string& BenchDataCopy() {
    static std::string dir;
    if (dir.empty()) {
        char pattern[] = "/tmp/lopstrike-bench-XXXXXX";
        const char* made = mkdtemp(pattern);
        dir = made ? made : "/tmp";
        for (const char* sub : {"gfx", "sfx", "music"})
            fs::copy(fs::path(LOPSTRIKE_DATA) / sub, fs::path(dir) / sub, fs::copy_options::recursive);
    }
    return dir;
}

bool StartBenchGame() {
    if (gameStarted) return gameOk;
    gameStarted = true;
    if (chdir(BenchDataCopy().c_str()) != 0) return false;
    session::LaunchOptions options;
    options.headless = true;
    const char* why = "";
    if (!session::StartSession(options, &why)) return false;
    mainWindow = session::CreateMainWindow("Lopstrike");
    if (!mainWindow) return false;
    GameInit();
    gameOk = fatalMessageCount == 0;
    return gameOk;
}

int main(int argc, char** argv) {
    // --frames-only: just the in-process frames (for a profiler).
    bool framesOnly = false;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--frames-only") {
            framesOnly = true;
            for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
            --argc;
            break;
        }
    benchmark::Initialize(&argc, argv);
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (gameOk) GameShutdown();
    if (framesOnly) return 0;

    std::vector<double> startups;
    for (int i = 0; i < 15; ++i) {
        ChildRun r = RunProgram("frames 1\n");
        if (r.ok) startups.push_back(r.seconds * 1000.0);
    }
    std::sort(startups.begin(), startups.end());
    const double startupMs = startups.empty() ? -1 : startups[startups.size() / 2];
    const int kFrames = 20000;
    ChildRun soak = RunProgram("seed 1\nautoplay\nframes " + std::to_string(kFrames) + "\n");
    const double fps = soak.ok && soak.seconds > 0 ? kFrames / soak.seconds : 0;
    const double peakMb = soak.maxRssKb / 1024.0;
    fs::remove_all(BenchDataCopy());

    const double copy = reporter.ns["BM_ScreenCopy"];
    std::printf("\n%-28s %12s %12s %8s %8s\n", "measure", "value", "target", "ratio", "");
    auto frameRow = [&](const char* name, const char* key, double limit) {
        const double v = reporter.ns[key];
        const double ratio = copy > 0 ? v / copy : 0;
        if (limit <= 0) {  // no target, shown for comparison
            std::printf("%-28s %9.1f us %12s %8.2f\n", name, v / 1000.0, "", ratio);
            return;
        }
        std::printf("%-28s %9.1f us %9.0f cp %8.2f %8s\n", name, v / 1000.0, limit, ratio,
                    v > 0 ? Verdict(ratio <= limit) : "n/a");
    };
    std::printf("%-28s %9.1f us %12s %8s\n", "screen copy (640x480x16)", copy / 1000.0, "", "1.00");
    frameRow("title frame", "BM_TitleFrame", 4);
    frameRow("busy playing frame", "BM_BusyPlayingFrame", 3);
    frameRow("game over frame", "BM_GameOverFrame", 0);
    // Each path of the keyed blit and the fill, where the processor has it.
    for (const char* path : {"avx2", "sse2", "plain"}) {
        const std::string frame = std::string("busy frame, ") + path + " path";
        const std::string sprites = std::string("  its sprites only, ") + path;
        for (const auto& [name, key] : {std::pair{frame, std::string("BM_BusyPlayingFrameOn/") + path},
                                        std::pair{sprites, std::string("BM_BusySpritesOn/") + path}}) {
            if (reporter.ns.count(key)) frameRow(name.c_str(), key.c_str(), 0);
            else std::printf("%-28s %12s\n", name.c_str(), "n/a");
        }
    }
    std::printf("%-28s %9.1f ms %9.0f ms %8s %8s\n", "start-up (median of 15)", startupMs, 250.0, "",
                Verdict(startupMs >= 0 && startupMs < 250));
    std::printf("%-28s %9.1f MB %9.0f MB %8s %8s\n", "autoplay 20000: peak memory", peakMb, 96.0, "",
                Verdict(soak.ok && peakMb < 96));
    std::printf("%-28s %9.0f /s %9.0f /s %8s %8s\n", "autoplay 20000: frames", fps, 5000.0, "",
                Verdict(fps >= 5000));
    return 0;
}
