// The whole program run headless: start-up, autoplay speed, a long run's
// cost per frame and memory beside a short one's, and the load of a typical
// Playing frame.
#include "bench/runs_bench.h"

#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "bench/bench_game.h"
#include "game/states.h"
#include "tests/support/game_child.h"

namespace {

// The game headless in the data copy on `script`, its dump on standard
// output through a pipe: the instant of each line, and its peak memory.
ChildResult RunHeadless(const std::string& script, bool keepOutput) {
    ChildSpec plan;
    plan.program = BenchGame();
    plan.dir = BenchDataCopy();
    plan.script = script;
    plan.args = {"--dump", "/dev/stdout"};
    plan.output = OutputTo::Pipe;
    // Only a caller that reads the dumps themselves asks for the text to be kept; the timing runs
    // need no more than the instant of each line.
    plan.keepOutput = keepOutput;
    plan.watchMemory = true;
    plan.timeoutSeconds = 0;
    return RunGameChild(plan);
}

std::string AutoplayScript(long frames) {
    // The first dump after frame 1, the closing one after the last frame: the
    // time between them is the frames' own, without start-up and shutdown.
    return "seed 1\nautoplay\nat 1 dump\nframes " + std::to_string(frames) + "\n";
}

struct Autoplay {
    bool ok = false;
    double usPerFrame = 0;
    long peakKb = 0;
};

// Times one autoplay run from its two dump lines. `frames` must be above 1, because the dumps lie
// `frames - 1` frames apart: for 20,000 frames the time between them is divided by 19,999.
Autoplay RunAutoplay(long frames) {
    const ChildResult run = RunHeadless(AutoplayScript(frames), false);
    Autoplay a;
    // Both dumps must have arrived, the one at frame 1 and the closing one; with any other count
    // the interval cannot be read and usPerFrame stays 0.
    a.ok = run.ok() && run.lineSeconds.size() == 2;
    if (a.ok) a.usPerFrame = (run.lineSeconds[1] - run.lineSeconds[0]) * 1e6 / double(frames - 1);
    // Filled in for a failed run as well, so callers look at `ok` before using it.
    a.peakKb = run.peakResidentKb;
    return a;
}

}  // namespace

// Adds up the active objects over the sampled frames, then divides by the number of samples.
// `every` must be positive, or the loop that writes the script never ends; with 100 frames and
// every 30 it asks for dumps at 30, 60 and 90.
WorldLoad MeasureTypicalLoad(long frames, long every) {
    std::string script = "seed 1\nautoplay\nframes " + std::to_string(frames) + "\n";
    for (long f = every; f <= frames; f += every) script += "at " + std::to_string(f) + " dump\n";
    const ChildResult run = RunHeadless(script, true);
    WorldLoad sum;
    long playing = 0;
    std::istringstream lines(run.output);
    std::string line;
    while (std::getline(lines, line)) {
        // With exceptions turned off, a line that is not JSON comes back as discarded and is
        // skipped below instead of ending the benchmark.
        const nlohmann::json d = nlohmann::json::parse(line, nullptr, false);
        // Frames in other states are neither summed nor counted, since they would distort the mean
        // of a Playing frame. `d` is const, so operator[] cannot add a missing key: each name
        // looked up here must exist in the dump.
        if (d.is_discarded() || d["progress"]["state"] != int(Playing)) continue;
        ++playing;
        for (const auto& b : d["bunnies"]) sum.bunnies += b["active"].get<int>();
        // Starts at 1 because the first parachute is not counted among the bunnies' own.
        for (size_t i = 1; i < d["parachutes"].size(); ++i) sum.bunnyParachutes += d["parachutes"][i]["active"].get<int>();
        sum.crate += d["crate"]["active"].get<int>();
        sum.pickup += d["pickup"]["active"].get<int>();
        for (const auto& q : d["particles"]) sum.particles += q["active"].get<int>();
        // Pools are found in the dump by name, while the sums keep the order of allEffectPools.
        for (int p = 0; p < kEffectPoolCount; ++p)
            for (const auto& r : d["effects"][allEffectPools[p]->name]) sum.effects[p] += r["active"].get<int>();
    }
    // Without a Playing sample there is nothing to divide by, so the load is all zeros.
    if (playing == 0) return WorldLoad{};
    WorldLoad mean = sum;
    // Divides the fields in place through pointers: samples of 4, 6 and 5 bunnies sum to 15 and
    // leave a mean of 5.
    for (double* v : {&mean.bunnies, &mean.bunnyParachutes, &mean.crate, &mean.pickup, &mean.particles})
        *v /= double(playing);
    for (double& e : mean.effects) e /= double(playing);
    return mean;
}

void MeasureHeadlessRuns(Report& report, int repetitions, long longFrames) {
    report.Section("the program headless (seed 1, --autoplay)");
    std::vector<double> startMs;
    for (int i = 0; i < repetitions; ++i) {
        const ChildResult run = RunHeadless("frames 1\nat 1 dump\n", false);
        // A failed run adds no sample, so it lowers the count and not the figure.
        if (run.ok() && !run.lineSeconds.empty()) startMs.push_back(run.lineSeconds[0] * 1000.0);
    }
    report.Add("startup_headless_ms", "start-up to the first frame, headless", "ms", Summarize(startMs));

    // The long runs take as long as ten short ones each: one every third
    // round, so that both see the same moments of a shared machine.
    constexpr long kShort = 20000;
    std::vector<double> fps, shortUs, shortPeakMb, longUs, longPeakMb;
    for (int i = 0; i < repetitions; ++i) {
        const Autoplay a = RunAutoplay(kShort);
        if (a.ok) {
            // Microseconds per frame turned into frames per second: 12.5 us gives 80,000.
            fps.push_back(1e6 / a.usPerFrame);
            shortUs.push_back(a.usPerFrame);
            if (a.peakKb > 0) shortPeakMb.push_back(double(a.peakKb) / 1024.0);
        }
        // Ten repetitions make long runs in rounds 0, 3, 6 and 9, four in all.
        if (i % 3 != 0) continue;
        const Autoplay b = RunAutoplay(longFrames);
        if (!b.ok) continue;
        longUs.push_back(b.usPerFrame);
        if (b.peakKb > 0) longPeakMb.push_back(double(b.peakKb) / 1024.0);
    }
    report.Add("autoplay_fps", "autoplay frames per second (20,000 frames)", "fps", Summarize(fps)).target =
        Target{true, true, 60000, {}};
    const Spread shortCost = Summarize(shortUs);
    report.Add("autoplay_us_per_frame", "  cost per frame, 20,000 frames", "us", shortCost);
    std::string n = std::to_string(longFrames);
    // Groups the digits from the right, so an insertion never shifts a place still to come:
    // 1234567 becomes 1234,567 and then 1,234,567. Stopping above 0 keeps 200000 from getting a
    // leading comma.
    for (int at = int(n.size()) - 3; at > 0; at -= 3) n.insert(size_t(at), ",");
    const Spread longCost = Summarize(longUs);
    report.Add("long_run_us_per_frame", "  cost per frame, " + n + " frames", "us", longCost);
    // The ratio needs samples from both lengths; otherwise the figure is reported as missing.
    // Medians of 10.5 us and 10 us give 1.05, inside the 1.10 target.
    Figure& growth = longCost.count && shortCost.count
                         ? report.AddValue("long_run_cost_growth", "  cost per frame, long / short run", "x",
                                           longCost.median / shortCost.median)
                         : report.Missing("long_run_cost_growth", "  cost per frame, long / short run", "x",
                                          "a run failed");
    growth.target = Target{true, false, 1.10, "flat: within 10%"};
    const Spread shortPeak = Summarize(shortPeakMb), longPeak = Summarize(longPeakMb);
    report.Add("short_run_peak_mb", "  peak memory, 20,000 frames", "MB", shortPeak);
    report.Add("long_run_peak_mb", "  peak memory, " + n + " frames", "MB", longPeak);
    // Memory is compared by difference and not by ratio: 40.5 MB against 40.0 MB is a growth of
    // 0.5.
    Figure& memory = shortPeak.count && longPeak.count
                         ? report.AddValue("long_run_memory_growth_mb", "  peak memory, long - short run", "MB",
                                           longPeak.median - shortPeak.median)
                         : report.Missing("long_run_memory_growth_mb", "  peak memory, long - short run", "MB",
                                          "a run failed");
    memory.target = Target{true, false, 1.0, "flat: under 1 MB"};
}
