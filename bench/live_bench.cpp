/*
 * Measures the game as a running program on X servers started for the purpose: the cost of
 * presenting a frame, the time to the first frame, and CPU load, frame pacing and input delay
 * during autoplay. MeasureLive leads: it has a child present frames in rounds at two window sizes,
 * then takes each renderer choice on each screen. The children leave their timings as plain
 * numbers in files, which are read back and compared with steady-clock instants taken here, while
 * CPU use comes from /proc. Each game run begins in a freshly made data folder, so a log there
 * belongs to that run alone. Results are gathered per way in a WayRun and only then turned into
 * report figures.
 */
#include "bench/live_bench.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <iterator>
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
    // Thread 0 reads the stat of the whole process, another id the stat of that one task. A file
    // that cannot be opened leaves the text empty, which ends in -1 below.
    std::ifstream in(thread > 0 ? proc + "/task/" + std::to_string(thread) + "/stat" : proc + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The process name stands in parentheses and may itself hold spaces or a ')', so fields can be
    // counted reliably only after the last one.
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    // After the name: state (field 3) ... utime is field 14, stime 15.
    std::istringstream fields(text.substr(close + 2));
    std::string f;
    long utime = 0, stime = 0;
    // Counting starts at 3 because the pid and the name are already cut off. Both values are in
    // clock ticks, so callers divide by _SC_CLK_TCK to get seconds.
    for (int i = 3; i <= 15 && fields >> f; ++i) {
        if (i == 14) utime = std::atol(f.c_str());
        if (i == 15) stime = std::atol(f.c_str());
    }
    return utime + stime;
}

// Starts `program` live in `dir` (the current folder when empty) with the
// environment changed as given, its output dropped or kept in a file of the run.
bool StartLive(GameChild& child, const std::string& program, const std::vector<std::string>& args,
               const std::string& dir, const EnvChanges& env, OutputTo output = OutputTo::Null) {
    ChildSpec plan;
    plan.program = program;
    plan.args = args;
    plan.dir = dir;
    plan.env = env;
    // How long a child may live is decided by the callers: MeasurePresent waits up to 120 seconds,
    // the autoplay and start-up runs call Stop.
    plan.timeoutSeconds = 0;
    plan.output = output;
    return child.Start(plan);
}

// Used for the present measurement only. The game runs take WayEnv instead, which leaves the
// renderer open and adds the timing logs.
EnvChanges LiveEnv(const std::string& display) {
    // The software renderer, as a machine without a graphics card has it,
    // and no sound card: the cost measured is the game's.
    return {{"DISPLAY", display}, {"SDL_RENDER_DRIVER", "software"}, {"SDL_AUDIODRIVER", "dummy"},
            {"SDL_VIDEODRIVER", "x11"}};
}

// Makes an empty folder inside the bench's data copy and fills it with the three asset folders.
// Whatever an earlier run under the same name left there is deleted, logs included, so that run
// must have ended and its files been read. The filesystem calls take no error code, so a failed
// copy throws.
std::string FreshDataCopy(const std::string& name) {
    const fs::path dir = fs::path(BenchDataCopy()) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char* sub : {"gfx", "sfx", "music"})
        fs::copy(fs::path(BenchDataCopy()) / sub, dir / sub, fs::copy_options::recursive);
    return dir.string();
}

// Reads until the first thing that is not a number. A file that does not exist yet gives an empty
// list, which MeasureStartUp relies on while it polls for the first frame.
std::vector<double> ReadNumbers(const std::string& path) {
    std::ifstream in(path);
    std::vector<double> v;
    double x;
    while (in >> x) v.push_back(x);
    return v;
}


// The presenting is done in a child, because the display and the SDL drivers are chosen through
// its environment. The child writes one mean per round to the file, and the spread is taken over
// those rounds.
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
    // RunPresentRounds returns 1 when the session, the window or the output file fails, so the
    // file is read only after a clean 0.
    if (present.Wait(120) != 0) {
        report.Missing(key, label, "us", "the game could not present there");
        return;
    }
    report.Add(key, label, "us", Summarize(ReadNumbers(out)));
}

double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    // Nearest rank, with no interpolation: the position q * (n - 1) is rounded to an index. For
    // 200 values and q = 0.99 it is 197.01, so index 197; for two values the median is the upper
    // one, since 0.5 rounds up to 1. The min keeps the index inside the list.
    return v[std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5))];
}

// The ways a player's game may present: as it starts by itself, and with
// each renderer forced through SDL_RENDER_DRIVER.
struct Way {
    const char* name;
    const char* renderer;  // null: as a player starts it
    const char* suffix;    // of its figures' keys
};
constexpr Way kWays[] = {{"as a player starts it", nullptr, ""},
                         {"SDL_RENDER_DRIVER=software", "software", "_software"},
                         {"SDL_RENDER_DRIVER=opengl", "opengl", "_opengl"}};

// The two screens a player meets: a 1280x960 window, and the whole of a
// 1920x1080 screen.
struct Screen {
    const char* name;
    int width, height;
    // Decides more than the --windowed argument: start-up is measured only on the windowed screen,
    // its CPU target is 6% rather than 10%, and its input delay keys carry no size.
    bool windowed;
    const char* size;  // in the keys
};
// The window is 1280x960 on this screen, as in measure-frame-loop.sh.
constexpr Screen kScreens[] = {{"1280x960 window", 1280, 1024, true, "1280"},
                               {"1920x1080 full screen", 1920, 1080, false, "1920"}};

// The logs go into the run's own folder, where RunOnce and MeasureStartUp look for them under
// these same names.
EnvChanges WayEnv(const std::string& display, const Way& way, const std::string& dir) {
    EnvChanges env{{"DISPLAY", display},
                   {"SDL_AUDIODRIVER", "dummy"},
                   {"SDL_VIDEODRIVER", "x11"},
                   {"WAYLAND_DISPLAY", std::nullopt},
                   {"SDL_RENDER_DRIVER", std::nullopt},
                   {"LD_PRELOAD", FRAME_TIMING_SHIM},
                   {"LOPSTRIKE_FRAME_LOG", dir + "/frames.txt"},
                   {"LOPSTRIKE_PRESENT_LOG", dir + "/presents.txt"}};
    // Replaces the valueless entry above. With a null renderer that entry stays, so a driver set
    // in the bench's own environment is not mistaken for the game's choice.
    if (way.renderer) env["SDL_RENDER_DRIVER"] = way.renderer;
    return env;
}

// An older build without --verbose would refuse it.
bool GameSaysItsRenderer() {
    // Asks the program itself through its help text. If that run fails or prints nothing, the
    // answer is no and the games are started without the option.
    ChildSpec plan;
    plan.program = BenchGame();
    plan.args = {"--help"};
    plan.timeoutSeconds = 10;
    return RunGameChild(plan).output.find("--verbose") != std::string::npos;
}

// Returns what follows the prefix on the first line that starts with it, so "lopstrike: renderer:
// software" gives "software". No such line gives an empty string, which MeasureWays shows as "not
// said".
std::string RendererLine(const std::string& output) {
    std::istringstream in(output);
    const std::string prefix = "lopstrike: renderer: ";
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, prefix.size(), prefix) == 0) return line.substr(prefix.size());
    return "";
}

// One way on one screen, added up over its rounds.
struct WayRun {
    std::string renderer;
    // Summed over the rounds, so that the final percentage is total ticks over total time.
    long gameTicks = 0, serverTicks = 0;
    double seconds = 0;
    std::vector<double> gamePct, serverPct;  // each round's
    std::vector<double> intervalsMs, inputToPresentUs;
    // Counts the gaps between frame starts, and the time those gaps cover, not the starts
    // themselves.
    double frames = 0, frameSeconds = 0;
    // Set once a round has usable CPU readings; while it is false the divisions by seconds in
    // AddWay must not be reached.
    bool ran = false;
};

// A windowed or full-screen autoplay game for `seconds`, after `warmUp`.
void RunOnce(const Screen& screen, const Way& way, const std::string& display, pid_t server, bool verbose,
             double warmUp, int seconds, WayRun* run) {
    // Must come before the start: the folder is rebuilt, so frames and presents of the previous
    // way or round cannot enter this one.
    const std::string dir = FreshDataCopy("live");
    std::vector<std::string> args{"--autoplay"};
    if (screen.windowed) args.push_back("--windowed");
    if (verbose) args.push_back("--verbose");
    GameChild game;
    StartLive(game, BenchGame(), args, dir, WayEnv(display, way, dir), OutputTo::File);
    const pid_t pid = game.pid();
    // Loading and the first frames fall before the first reading and stay out of the figures.
    Sleep(warmUp);
    const double hz = double(sysconf(_SC_CLK_TCK));
    const long game0 = CpuTicks(pid, 0), server0 = CpuTicks(server, 0);
    // The log times are compared with this count directly, so both must be nanoseconds on the same
    // steady clock. The difference is also taken as nanoseconds when the span is worked out.
    const double from = double(BenchClock::now().time_since_epoch().count());
    Sleep(seconds);
    const long game1 = CpuTicks(pid, 0), server1 = CpuTicks(server, 0);
    const double to = double(BenchClock::now().time_since_epoch().count());
    // The closing readings are taken before this, so the cost of shutting down is not counted; the
    // output and logs are read after it.
    game.Stop();
    const std::string output = game.Output();
    // A game whose stat could not be read adds nothing to the run, rather than a -1 taken for
    // ticks.
    if (game0 < 0 || game1 < 0) return;
    const double span = (to - from) / 1e9;
    run->ran = true;
    run->gameTicks += game1 - game0;
    run->serverTicks += server1 - server0;
    run->seconds += span;
    // Percent of one core: 30 ticks in 5 seconds at 100 ticks a second are 0.3 s of CPU, or 6%. A
    // game busy on several threads can exceed 100.
    run->gamePct.push_back(100.0 * double(game1 - game0) / (hz * span));
    run->serverPct.push_back(100.0 * double(server1 - server0) / (hz * span));
    if (run->renderer.empty()) run->renderer = verbose ? RendererLine(output) : "";
    std::vector<double> starts;
    // Frames of the warm-up and of the shutdown are dropped. The list is local to the round, so no
    // interval spans the pause between two rounds.
    for (double t : ReadNumbers(dir + "/frames.txt"))
        if (t >= from && t < to) starts.push_back(t);
    for (size_t i = 1; i < starts.size(); ++i) run->intervalsMs.push_back((starts[i] - starts[i - 1]) / 1e6);
    if (starts.size() > 1) {
        // n starts enclose n - 1 intervals: 301 starts spread over 5 s give 300 / 5 = 60 fps.
        run->frames += double(starts.size() - 1);
        run->frameSeconds += (starts.back() - starts.front()) / 1e9;
    }
    const std::vector<double> presents = ReadNumbers(dir + "/presents.txt");
    // The log holds pairs, the input reading and then the present that followed; a last number
    // without its partner is ignored. Only the present has to fall in the window, so the reading
    // may lie just before it.
    for (size_t i = 0; i + 1 < presents.size(); i += 2)
        if (presents[i + 1] >= from && presents[i + 1] < to)
            run->inputToPresentUs.push_back((presents[i + 1] - presents[i]) / 1e3);
}

void AddWay(Report& report, const Screen& screen, const Way& way, const WayRun& r) {
    const std::string key = std::string("_") + screen.size + way.suffix;
    const std::string what = "  ";
    // The window's, as the figure a player meets first, is input_to_present_us.
    const std::string input = (screen.windowed ? std::string() : std::string("_") + screen.size) + way.suffix;
    if (!r.ran) {
        report.Missing("live_cpu" + key, what + "CPU of the game", "%", "the game did not run");
        return;
    }
    const double hz = double(sysconf(_SC_CLK_TCK));
    // Keeps the spread of the single rounds but puts the pooled value in place of their median.
    // With rounds of 4% and 8% over equal times the figure shown is 6%, and the spread still tells
    // how far apart they were.
    auto whole = [&](std::vector<double> rounds, double value) {
        Spread s = Summarize(std::move(rounds));
        s.median = value;
        return s;
    };
    std::vector<double> totals;
    // Game and server are added round by round, since both lists grow together in RunOnce; the
    // spread is then that of the real sums.
    for (size_t i = 0; i < r.gamePct.size(); ++i) totals.push_back(r.gamePct[i] + r.serverPct[i]);
    const double game = 100.0 * double(r.gameTicks) / (hz * r.seconds);
    const double server = 100.0 * double(r.serverTicks) / (hz * r.seconds);
    report.Add("live_cpu" + key, what + "CPU of the game (% of a core)", "%", whole(r.gamePct, game));
    report.Add("live_xserver_cpu" + key, what + "CPU of the X server", "%", whole(r.serverPct, server));
    Figure& total = report.Add("live_total_cpu" + key, what + "CPU of both", "%", whole(totals, game + server));
    // Only the way with an empty suffix, the game's own choice, is held to a target; the forced
    // renderers are there for comparison.
    if (!*way.suffix) total.target = Target{true, false, screen.windowed ? 6.0 : 10.0, {}};
    report.AddValue("live_fps" + key, what + "mean fps", "fps", r.frameSeconds > 0 ? r.frames / r.frameSeconds : 0);
    report.AddValue("live_interval_p99" + key + "_ms", what + "frame interval, 99th percentile", "ms",
                    Percentile(r.intervalsMs, 0.99));
    if (r.inputToPresentUs.empty()) {
        report.Missing("input_to_present" + input + "_us", what + "mouse reading to present, median", "us",
                       "no present seen");
        return;
    }
    report.AddValue("input_to_present" + input + "_us", what + "mouse reading to present, median", "us",
                    Percentile(r.inputToPresentUs, 0.5));
    report.AddValue("input_to_present_p99" + input + "_us", what + "mouse reading to present, 99th percentile",
                    "us", Percentile(r.inputToPresentUs, 0.99));
}

// Fork to the first frame's start, windowed, each way in turn.
void MeasureStartUp(Report& report, const std::string& display, int repetitions) {
    // One list per way, in the order of kWays.
    std::vector<double> startMs[std::size(kWays)];
    for (int i = 0; i < repetitions; ++i)
        for (size_t w = 0; w < std::size(kWays); ++w) {
            const std::string dir = FreshDataCopy("startup");
            const std::string log = dir + "/frames.txt";
            // Taken before the start, so creating the process and loading the program count as
            // part of the start-up.
            const double started = double(BenchClock::now().time_since_epoch().count());
            GameChild game;
            StartLive(game, BenchGame(), {"--windowed"}, dir, WayEnv(display, kWays[w], dir));
            std::vector<double> starts;
            const auto begin = BenchClock::now();
            // Gives up after 20 seconds; that repetition then adds no sample.
            while (starts.empty() && SecondsSince(begin) < 20) {
                // The poll only decides when the game can be stopped. The result uses the time
                // written in the log, so the 2 ms step does not coarsen it.
                Sleep(0.002);
                starts = ReadNumbers(log);
            }
            game.Stop();
            if (!starts.empty()) startMs[w].push_back((starts[0] - started) / 1e6);
        }
    for (size_t w = 0; w < std::size(kWays); ++w) {
        Figure& f = report.Add(std::string("startup_windowed_ms") + kWays[w].suffix, kWays[w].name, "ms",
                               Summarize(startMs[w]));
        if (w == 0) f.target = Target{true, false, 70, {}};
    }
}

// Each way on each screen, in rounds that take the ways in turn, so that a
// change in the machine's load falls on all of them alike.
void MeasureWays(Report& report, int repetitions, int seconds) {
    const bool verbose = GameSaysItsRenderer();
    // The seconds given are for a way as a whole: 10 become two measured stretches of 5, each
    // after 2 s of warm-up. The division is of integers, so 11 also gives 5.
    constexpr int kRounds = 2;
    for (const Screen& screen : kScreens) {
        // One server serves every way on this screen, and its process is the one whose ticks
        // RunOnce reads.
        XServer x(screen.width, screen.height, false);
        if (!x.ok) {
            report.Missing(std::string("live_cpu_") + screen.size, screen.name, "%", "Xvfb did not start");
            continue;
        }
        if (screen.windowed) {
            report.Section("live: start-up to the first frame in a 1280x960 window");
            MeasureStartUp(report, x.display, repetitions);
        }
        report.Section(std::string("live: ") + screen.name + ", autoplay, " + std::to_string(seconds) +
                       " s a way (spread: each round)");
        WayRun runs[std::size(kWays)];
        for (int round = 0; round < kRounds; ++round)
            for (size_t w = 0; w < std::size(kWays); ++w)
                RunOnce(screen, kWays[w], x.display, x.server.pid(), verbose, 2, seconds / kRounds, &runs[w]);
        for (size_t w = 0; w < std::size(kWays); ++w) {
            const std::string renderer =
                runs[w].renderer.empty() ? (verbose ? "not said" : "not said (this build has no --verbose)")
                                         : runs[w].renderer;
            report.AddText(std::string("live_renderer_") + screen.size + kWays[w].suffix,
                           std::string(kWays[w].name) + ", the renderer:", renderer);
            AddWay(report, screen, kWays[w], runs[w]);
        }
        // What a player pays for the game's choice, beside the software renderer's.
        const Figure* chosen = report.Find(std::string("live_total_cpu_") + screen.size);
        const Figure* software = report.Find(std::string("live_total_cpu_") + screen.size + "_software");
        const std::string key = std::string("live_cpu_vs_software_") + screen.size;
        const std::string label = "as a player starts it: CPU of both / software's";
        // A way that never ran has no total figure, because AddWay returns before adding it. The
        // ratio then becomes a missing figure with the same target, and a software total of zero
        // is not divided by.
        if (chosen && software && chosen->spread.count && software->spread.count && software->spread.median > 0)
            report.AddValue(key, label, "x", chosen->spread.median / software->spread.median).target =
                Target{true, false, 1.10, {}};
        else
            report.Missing(key, label, "x", "not measured").target = Target{true, false, 1.10, {}};
    }
}

}  // namespace

void MeasureLive(Report& report, const char* self, int repetitions, int pacingSeconds) {
    // Checked once at the start, so that a machine without the server gets two missing figures
    // instead of a series of failed starts.
    if (access("/usr/bin/Xvfb", X_OK) != 0) {
        report.Section("live");
        report.Missing("startup_windowed_ms", "start-up to the first frame, windowed", "ms", "needs Xvfb");
        report.Missing("live_cpu_1280", "1280x960 window: CPU of the game", "%", "needs Xvfb");
        return;
    }
    report.Section("live, on Xvfbs of its own, dummy sound: a whole new frame presented by the game's own scaling");
    MeasurePresent(report, self, 1280, 960, repetitions);
    MeasurePresent(report, self, 1920, 1080, repetitions);
    MeasureWays(report, repetitions, pacingSeconds);
}

int RunPresentRounds(const char* outPath, int rounds) {
    const std::string dir = FreshDataCopy("present");
    // The output file is opened after this, so a relative outPath would be taken from the new
    // folder.
    if (chdir(dir.c_str()) != 0) return 1;
    session::LaunchOptions options;
    const char* why = "";
    if (!session::StartSession(options, &why)) return 1;
    mainWindow = session::CreateMainWindow("Lopstrike");
    if (!mainWindow) return 1;
    GameInit();
    if (fatalMessageCount != 0) return 1;
    // Draws a real picture into the back buffer for the rounds to invert.
    RunTitleFrame();
    std::ofstream out(outPath);
    constexpr int kPresents = 40;
    for (int r = 0; r < rounds; ++r) {
        // Empties the message queue before each round, outside the timed part.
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
                    // The pitch is in bytes and a pixel takes two, so a pitch of 1280 steps 640
                    // pixels. Rows are found by pitch because it may be larger than the visible
                    // width.
                    uint16_t* row = pixels + y * (pitch / 2);
                    for (int x = 0; x < 640; ++x) row[x] = uint16_t(row[x] ^ 0xFFFF);
                }
                UnlockBackBuffer();
            }
            // Starts after the unlock, so inverting the pixels is not counted, only the present.
            const auto start = BenchClock::now();
            PresentFrame();
            total += SecondsSince(start);
        }
        // Mean microseconds per present, one line per round; MeasurePresent reads these lines as
        // its samples.
        out << total * 1e6 / kPresents << "\n";
    }
    GameShutdown();
    // A file that could not be opened also ends here as a failure, since the stream keeps its
    // error state through the writes.
    return out.good() ? 0 : 1;
}
