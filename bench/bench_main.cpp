// `make bench`: the frames in-process, the program headless and live, one
// table and the same figures as one JSON object.
//   lopstrike_bench [--json PATH] [--frames-only | --live-only]
//   lopstrike_bench --compare OLD.json NEW.json
//   lopstrike_bench --spin CASE SECONDS   (one frame case over and over, for a profiler)
//   lopstrike_bench --present OUT ROUNDS   (its own child, on an X server)
#include <sys/utsname.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "app/app.h"
#include "bench/bench_game.h"
#include "bench/bench_stats.h"
#include "bench/live_bench.h"
#include "bench/runs_bench.h"
#include "core/fatal_error.h"
#include "session/devices.h"
#include "session/session.h"
#include "platform/window.h"

namespace fs = std::filesystem;

namespace {

// gameStarted records that a start was attempted, gameOk that it succeeded. A failed start is
// remembered, so a later StartBenchGame returns false at once instead of trying again.
bool gameStarted = false, gameOk = false;

// Takes the first number of /proc/loadavg, the one-minute average. When the file cannot be opened
// the extraction leaves load alone, so the result is -1.
double LoadAverage() {
    double load = -1;
    std::ifstream("/proc/loadavg") >> load;
    return load;
}

// The parse runs with exceptions off: malformed text gives a discarded value, which turns into
// false here instead of a throw.
bool ReadJson(const char* path, nlohmann::ordered_json* out) {
    std::ifstream in(path);
    if (!in) return false;
    *out = nlohmann::ordered_json::parse(in, nullptr, false);
    return !out->is_discarded();
}

// The exit code says whether both files could be read (0 or 2), not whether the figures got better
// or worse.
int Compare(const char* oldPath, const char* newPath) {
    nlohmann::ordered_json before, after;
    if (!ReadJson(oldPath, &before) || !ReadJson(newPath, &after)) {
        std::fprintf(stderr, "lopstrike_bench: cannot read %s or %s as JSON\n", oldPath, newPath);
        return 2;
    }
    std::fputs(CompareTable(before, after).c_str(), stdout);
    return 0;
}

// These values get no target, so they describe the load without touching the verdict. Crate and
// pickup are shares of frames rather than counts.
void AddLoad(Report& report, const WorldLoad& load) {
    report.Section("the typical Playing frame's load: mean of a seed-1 autoplay game, 60,000 frames");
    report.AddValue("typical_load_bunnies", "bunnies", "", load.bunnies);
    report.AddValue("typical_load_bunny_parachutes", "bunny parachutes", "", load.bunnyParachutes);
    report.AddValue("typical_load_effects", "effects", "", load.Effects());
    report.AddValue("typical_load_particles", "particles", "", load.particles);
    report.AddValue("typical_load_crate", "crate (share of frames)", "", load.crate);
    report.AddValue("typical_load_pickup", "pickup (share of frames)", "", load.pickup);
}

}  // namespace

// An empty variable counts as unset and falls back to this build's binary.
std::string BenchGame() {
    const char* other = std::getenv("LOPSTRIKE_BENCH_GAME");
    return other && *other ? other : LOPSTRIKE_BIN;
}

// The first call makes the copy and later calls return the same path, so the in-process game and
// the children share one folder.
const std::string& BenchDataCopy() {
    static std::string dir;
    if (dir.empty()) {
        // mkdtemp writes the folder's real name over the X's, so this has to be a writable array,
        // not a pointer to a literal.
        char pattern[] = "/tmp/lopstrike-bench-XXXXXX";
        const char* made = mkdtemp(pattern);
        dir = made ? made : "/tmp";
        for (const char* sub : {"gfx", "sfx", "music"})
            fs::copy(fs::path(LOPSTRIKE_DATA) / sub, fs::path(dir) / sub, fs::copy_options::recursive);
    }
    return dir;
}

// The steps depend on their order: the folder is entered before the session starts, the window
// comes after the session, and GameInit runs last. A failure on the way leaves gameOk false, which
// also keeps StopBenchGame from shutting down a game that never came up.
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
    // GameInit's outcome is judged by the count of fatal messages, so one raised earlier during
    // the start also fails it.
    gameOk = fatalMessageCount == 0;
    return gameOk;
}

// Clearing gameOk makes a second call do nothing. gameStarted stays true, so the game cannot be
// started again in this process: StartBenchGame then returns false.
void StopBenchGame() {
    if (gameOk) GameShutdown();
    gameOk = false;
}

int main(int argc, char** argv) {
    const std::string first = argc > 1 ? argv[1] : "";
    // The special modes need exactly two arguments. With one missing, as in --compare OLD.json
    // alone, control falls to the option loop, which does not know the word, prints the usage and
    // returns 2.
    if (first == "--compare" && argc == 4) return Compare(argv[2], argv[3]);
    if (first == "--present" && argc == 4) {
        const int code = RunPresentRounds(argv[2], std::atoi(argv[3]));
        fs::remove_all(BenchDataCopy());
        return code;
    }
    if (first == "--spin" && argc == 4) {
        const bool ran = SpinFrames(MeasureTypicalLoad(60000, 20), argv[2], std::atof(argv[3]));
        StopBenchGame();
        fs::remove_all(BenchDataCopy());
        if (!ran) std::fprintf(stderr, "lopstrike_bench: no frame case %s, or the game did not start\n", argv[2]);
        return ran ? 0 : 1;
    }
    std::string jsonPath = "bench.json";
    bool framesOnly = false, liveOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // A --json with no path after it fails this test and ends in the usage branch.
        if (a == "--json" && i + 1 < argc) jsonPath = argv[++i];
        else if (a == "--frames-only") framesOnly = true;
        else if (a == "--live-only") liveOnly = true;
        else {
            std::fprintf(stderr,
                         "usage: lopstrike_bench [--json PATH] [--frames-only | --live-only]\n"
                         "       lopstrike_bench --compare OLD.json NEW.json\n"
                         "       lopstrike_bench --spin CASE SECONDS\n");
            return 2;
        }
    }
    // The frames run in the data copy's folder.
    jsonPath = fs::absolute(jsonPath).string();
    // Read before any work starts, so the figure shows what else the machine was doing; the second
    // reading also contains the benchmark's own load.
    const double loadBefore = LoadAverage();
    const std::time_t now = std::time(nullptr);
    char started[32];
    std::strftime(started, sizeof started, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&now));

    Report report;
    // The typical load comes first because MeasureFrames draws it. The in-process game is shut
    // down before the child runs begin.
    if (!liveOnly) {
        const WorldLoad typical = MeasureTypicalLoad(60000, 20);
        AddLoad(report, typical);
        MeasureFrames(report, typical, 15);
        StopBenchGame();
    }
    if (!framesOnly) {
        // --live-only skips these headless runs too, leaving just MeasureLive.
        if (!liveOnly) MeasureHeadlessRuns(report, 7, 200000);
        char self[4096];
        const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        // readlink adds no terminator, which is why it is offered one byte less than the buffer. A
        // failure gives n = -1 and an empty path.
        self[n > 0 ? n : 0] = 0;
        MeasureLive(report, self, 9, 10);
    }
    // This may be the process's own working directory; the JSON is still written where the user
    // meant because jsonPath was made absolute beforehand.
    fs::remove_all(BenchDataCopy());

    utsname host{};
    uname(&host);
    const double loadAfter = LoadAverage();
    std::printf("Lopstrike benchmark, %s, %s, %ld processors, load average %.1f before, %.1f after\n", started,
                host.nodename, sysconf(_SC_NPROCESSORS_ONLN), loadBefore, loadAfter);
    std::printf("Medians of interleaved rounds; the spread is the lowest and highest round. "
                "A loaded machine widens it.\n\n");
    std::fputs(report.Table().c_str(), stdout);
    const bool met = report.AllTargetsMet();
    std::printf("\ntargets: %s\n", met ? "all met" : "some MISSED (see FAIL above)");

    const nlohmann::ordered_json meta = {{"started", started},
                                 {"host", host.nodename},
                                 {"processors", sysconf(_SC_NPROCESSORS_ONLN)},
                                 {"loadBefore", loadBefore},
                                 {"loadAfter", loadAfter},
                                 {"allTargetsMet", met}};
    std::ofstream out(jsonPath);
    out << report.Json(meta).dump(2) << "\n";
    // A path that could not be opened shows up here, after the table has been printed.
    if (!out.good()) {
        std::fprintf(stderr, "lopstrike_bench: cannot write %s\n", jsonPath.c_str());
        return 1;
    }
    std::printf("figures written to %s\n", jsonPath.c_str());
    const char* strict = std::getenv("BENCH_STRICT");
    // Missed targets change the exit code to 3 when BENCH_STRICT is exactly "1"; otherwise a run
    // that wrote its figures returns 0.
    return !met && strict && std::string(strict) == "1" ? 3 : 0;
}
