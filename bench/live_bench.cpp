#include "bench/live_bench.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/app.h"
#include "bench/bench_game.h"
#include "core/fatal_error.h"
#include "game/states.h"
#include "graphics/display.h"
#include "session/devices.h"
#include "session/session.h"
#include "platform/window.h"
#include "tests/support/game_child.h"
#include "tests/support/x_server.h"

namespace fs = std::filesystem;

namespace {

using BenchClock = std::chrono::steady_clock;

double SecondsSince(BenchClock::time_point t) {
    return std::chrono::duration<double>(BenchClock::now() - t).count();
}

void Sleep(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// CPU ticks (user + system) of a whole process (thread 0) or of one of its threads.
long CpuTicks(pid_t pid, pid_t thread) {
    const std::string proc = "/proc/" + std::to_string(pid);
    std::ifstream in(thread > 0 ? proc + "/task/" + std::to_string(thread) + "/stat" : proc + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    // After the name: state (field 3) ... utime is field 14, stime 15.
    std::istringstream fields(text.substr(close + 2));
    std::string f;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i) {
        if (i == 14) utime = std::atol(f.c_str());
        if (i == 15) stime = std::atol(f.c_str());
    }
    return utime + stime;
}

// Starts `program` live in `dir` (the current folder when empty) with the
// environment changed as given, its output dropped.
bool StartLive(GameChild& child, const std::string& program, const std::vector<std::string>& args,
               const std::string& dir, const EnvChanges& env) {
    ChildSpec spec;
    spec.program = program;
    spec.args = args;
    spec.dir = dir;
    spec.env = env;
    spec.output = OutputTo::Null;
    return child.Start(spec);
}

EnvChanges LiveEnv(const std::string& display) {
    // The software renderer, as a machine without a graphics card has it,
    // and no sound card: the cost measured is the game's.
    return {{"DISPLAY", display}, {"SDL_RENDER_DRIVER", "software"}, {"SDL_AUDIODRIVER", "dummy"},
            {"SDL_VIDEODRIVER", "x11"}};
}

std::string FreshDataCopy(const std::string& name) {
    const fs::path dir = fs::path(BenchDataCopy()) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char* sub : {"gfx", "sfx", "music"})
        fs::copy(fs::path(BenchDataCopy()) / sub, dir / sub, fs::copy_options::recursive);
    return dir.string();
}

std::vector<double> ReadNumbers(const std::string& path) {
    std::ifstream in(path);
    std::vector<double> v;
    double x;
    while (in >> x) v.push_back(x);
    return v;
}


void MeasurePresent(Report& report, const char* self, int width, int height, int rounds) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::string key = "present_" + size + "_us", label = "present a whole new frame, " + size + " window";
    XServer x(width, height, false);
    if (!x.ok) {
        report.Missing(key, label, "us", "Xvfb did not start");
        return;
    }
    const std::string out = BenchDataCopy() + "/present-" + size + ".txt";
    GameChild present;
    StartLive(present, self, {"--present", out, std::to_string(rounds)}, "", LiveEnv(x.display));
    if (present.Wait(120) != 0) {
        report.Missing(key, label, "us", "the game could not present there");
        return;
    }
    report.Add(key, label, "us", Summarize(ReadNumbers(out)));
}

// Frame starts (ns on the monotonic clock) that the timing shim logged.
std::vector<double> FrameStarts(const std::string& log) { return ReadNumbers(log); }

double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5))];
}

void MeasureWindowed(Report& report, const std::string& display, int repetitions, int seconds) {
    EnvChanges env = LiveEnv(display);
    env["LD_PRELOAD"] = FRAME_TIMING_SHIM;
    const std::string dir = FreshDataCopy("live");
    const std::string log = dir + "/frames.txt";
    env["LOPSTRIKE_FRAME_LOG"] = log;

    // Start-up: from the fork to the first frame's start.
    std::vector<double> startMs;
    for (int i = 0; i < repetitions; ++i) {
        fs::remove(log);
        const double started = double(BenchClock::now().time_since_epoch().count());
        GameChild game;
        StartLive(game, GameProgram(), {"--windowed"}, dir, env);
        std::vector<double> starts;
        const auto begin = BenchClock::now();
        while (starts.empty() && SecondsSince(begin) < 20) {
            Sleep(0.002);
            starts = FrameStarts(log);
        }
        game.Stop();
        if (!starts.empty()) startMs.push_back((starts[0] - started) / 1e6);
    }
    report.Add("startup_windowed_ms", "start-up to the first frame, windowed", "ms", Summarize(startMs));

    fs::remove(log);
    GameChild game;
    StartLive(game, GameProgram(), {"--windowed", "--autoplay"}, dir, env);
    const pid_t pid = game.pid();
    Sleep(3);  // past start-up and the first frames
    // One sample a second: the figure is the whole span's, the spread the seconds'.
    const double hz = double(sysconf(_SC_CLK_TCK));
    std::vector<long> process{CpuTicks(pid, 0)}, mainThread{CpuTicks(pid, pid)};
    std::vector<double> at{double(BenchClock::now().time_since_epoch().count())};
    for (int s = 0; s < seconds; ++s) {
        Sleep(1);
        process.push_back(CpuTicks(pid, 0));
        mainThread.push_back(CpuTicks(pid, pid));
        at.push_back(double(BenchClock::now().time_since_epoch().count()));
    }
    game.Stop();
    const std::vector<double> starts = FrameStarts(log);
    const std::string what = "windowed autoplay, " + std::to_string(seconds) + " s";
    auto in = [&](double from, double to) {
        std::vector<double> v;
        for (double s : starts)
            if (s >= from && s < to) v.push_back(s);
        return v;
    };
    const std::vector<double> span = in(at.front(), at.back());
    if (span.size() < 2 || process.front() < 0 || process.back() < 0) {
        report.Missing("windowed_fps", what + ": mean fps", "fps", "the game did not run");
        return;
    }
    std::vector<double> fps, processPct, mainPct;
    for (size_t i = 1; i < at.size(); ++i) {
        const double secs = (at[i] - at[i - 1]) / 1e9;
        fps.push_back(double(in(at[i - 1], at[i]).size()) / secs);
        processPct.push_back(100.0 * double(process[i] - process[i - 1]) / (hz * secs));
        mainPct.push_back(100.0 * double(mainThread[i] - mainThread[i - 1]) / (hz * secs));
    }
    auto whole = [&](std::vector<double> perSecond, double value) {
        Spread s = Summarize(std::move(perSecond));
        s.median = value;
        return s;
    };
    std::vector<double> intervals;
    for (size_t i = 1; i < span.size(); ++i) intervals.push_back((span[i] - span[i - 1]) / 1e6);
    const double spanSeconds = (at.back() - at.front()) / 1e9;
    report.Add("windowed_fps", what + ": mean fps (spread: each second)", "fps",
               whole(fps, double(intervals.size()) / ((span.back() - span.front()) / 1e9)));
    report.AddValue("windowed_interval_p1_ms", "  frame interval, 1st percentile", "ms", Percentile(intervals, 0.01));
    report.AddValue("windowed_interval_median_ms", "  frame interval, median", "ms", Percentile(intervals, 0.5));
    report.AddValue("windowed_interval_p99_ms", "  frame interval, 99th percentile", "ms",
                    Percentile(intervals, 0.99));
    report.Add("windowed_cpu_process_pct", "  CPU, whole process (% of a core)", "%",
               whole(processPct, 100.0 * double(process.back() - process.front()) / (hz * spanSeconds)));
    report.Add("windowed_cpu_main_thread_pct", "  CPU, main thread (% of a core)", "%",
               whole(mainPct, 100.0 * double(mainThread.back() - mainThread.front()) / (hz * spanSeconds)));
}

}  // namespace

void MeasureLive(Report& report, const char* self, int repetitions, int pacingSeconds) {
    const bool haveXvfb = access("/usr/bin/Xvfb", X_OK) == 0;
    const char* display = std::getenv("DISPLAY");
    report.Section(haveXvfb ? "live, on an Xvfb of its own (SDL's software renderer, dummy sound)"
                            : "live, on $DISPLAY (SDL's software renderer, dummy sound)");
    if (haveXvfb) {
        MeasurePresent(report, self, 1280, 960, repetitions);
        MeasurePresent(report, self, 1920, 1080, repetitions);
        // The screen measure-frame-loop.sh uses: the window is 1280x960.
        XServer x(1280, 1024, false);
        if (x.ok) return MeasureWindowed(report, x.display, repetitions, pacingSeconds);
    } else if (display && *display) {
        report.Missing("present_1280x960_us", "present a frame, 1280x960 window", "us", "needs Xvfb");
        report.Missing("present_1920x1080_us", "present a frame, 1920x1080 window", "us", "needs Xvfb");
        return MeasureWindowed(report, display, repetitions, pacingSeconds);
    }
    report.Missing("startup_windowed_ms", "start-up to the first frame, windowed", "ms", "no X server");
    report.Missing("windowed_fps", "windowed autoplay: mean fps", "fps", "no X server");
}

int RunPresentRounds(const char* outPath, int rounds) {
    const std::string dir = FreshDataCopy("present");
    if (chdir(dir.c_str()) != 0) return 1;
    session::LaunchOptions options;
    const char* why = "";
    if (!session::StartSession(options, &why)) return 1;
    mainWindow = session::CreateMainWindow("Lopstrike");
    if (!mainWindow) return 1;
    GameInit();
    if (fatalMessageCount != 0) return 1;
    RunTitleFrame();
    std::ofstream out(outPath);
    constexpr int kPresents = 40;
    for (int r = 0; r < rounds; ++r) {
        plat::Message m;
        while (plat::TakeMessage(&m)) {
        }
        double total = 0;
        for (int i = 0; i < kPresents; ++i) {
            // Every pixel differs from the last frame's: the whole frame is shown.
            uint16_t* pixels = nullptr;
            int32_t pitch = 0;
            if (LockBackBuffer(&pixels, &pitch)) {
                for (int y = 0; y < 480; ++y) {
                    uint16_t* row = pixels + y * (pitch / 2);
                    for (int x = 0; x < 640; ++x) row[x] = uint16_t(row[x] ^ 0xFFFF);
                }
                UnlockBackBuffer();
            }
            const auto start = BenchClock::now();
            PresentFrame();
            total += SecondsSince(start);
        }
        out << total * 1e6 / kPresents << "\n";
    }
    GameShutdown();
    return out.good() ? 0 : 1;
}
