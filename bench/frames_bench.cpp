// The cost of one frame of each screen, beside the two ways of filling the
// back buffer that every frame pays at least once: a plain memcpy of it and
// the game's own background copy. Every case is measured in every round, the
// rounds interleave the cases, so a machine that slows down for a while slows
// the baselines as much as the frames.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "bench/bench_game.h"
#include "bench/bench_worlds.h"
#include "game/bunnies.h"
#include "game/crate.h"
#include "game/effects.h"
#include "game/particles.h"
#include "game/states.h"
#include "graphics/display.h"
#include "graphics/redraw.h"
#include "platform/pixels/blit.h"
#include "session/headless.h"

namespace {

using Clock = std::chrono::steady_clock;

// Each world in a few variants, everything moved a little and a frame on
// from the last, drawn in turn: in the game no two Playing frames are alike,
// so a frame that only redraws what changed must not gain here either.
World busyWorld[kVariants], typicalWorld[kVariants], gameOverWorld[kVariants];
int variant = 0;

const World& Next(const World (&worlds)[kVariants]) {
    variant = (variant + 1) % kVariants;
    return worlds[variant];
}

int Round(double v, int most) {
    const int r = int(std::lround(v));
    return r < 0 ? 0 : (r > most ? most : r);
}

// The mean load of an autoplay game's Playing frames (MeasureTypicalLoad:
// seed 1, 60,000 frames, every 20th sampled), each count rounded; today
// about 10 bunnies on parachutes, 9 effects, 190 particles, no crate and no
// pickup (each is up in about a tenth of the frames). The effects are shared
// out among the pools by their means, largest remainder first, so that their
// total is the rounded mean total.
Counts TypicalCounts(const WorldLoad& load) {
    Counts n{Round(load.bunnies, kBunnySlots), Round(load.bunnyParachutes, kBunnySlots), Round(load.crate, 1),
             Round(load.pickup, 1), Round(load.particles, kParticleSlots), {}};
    int total = 0;
    for (int p = 0; p < kEffectPoolCount; ++p) {
        n.effects[p] = std::min(int(load.effects[p]), allEffectPools[p]->slotCount);
        total += n.effects[p];
    }
    for (int left = int(std::lround(load.Effects())) - total; left > 0; --left) {
        int best = -1;
        for (int p = 0; p < kEffectPoolCount; ++p)
            if (n.effects[p] < allEffectPools[p]->slotCount &&
                (best < 0 || load.effects[p] - n.effects[p] > load.effects[best] - n.effects[best]))
                best = p;
        if (best < 0) break;
        ++n.effects[best];
    }
    return n;
}

// The screen copy is timed between several pairs of buffers and the fastest
// pair counts: where a buffer lands in memory can make the same copy 2.5
// times slower for a whole run (seen on this machine's virtual machines),
// which would flatter every ratio taken against it.
constexpr int kCopyPlaces = 4;
struct CopyPlace {
    std::vector<uint16_t> from = std::vector<uint16_t>(640 * 480, 0x1234), to = std::vector<uint16_t>(640 * 480);
};
CopyPlace copyPlaces[kCopyPlaces];
int copyPlace = 0;

void ScreenCopy() {
    CopyPlace& c = copyPlaces[copyPlace];
    std::memcpy(c.to.data(), c.from.data(), c.from.size() * sizeof(uint16_t));
    asm volatile("" : : "r"(c.to.data()) : "memory");
}

// The largest cache the processor says it has (0 when it does not say).
size_t LargestCacheBytes() {
    size_t largest = 0;
    for (int i = 0; i < 8; ++i) {
        std::ifstream in("/sys/devices/system/cpu/cpu0/cache/index" + std::to_string(i) + "/size");
        size_t n = 0;
        char unit = 0;
        if (!(in >> n)) continue;
        in >> unit;
        if (unit == 'K') n <<= 10;
        if (unit == 'M') n <<= 20;
        largest = std::max(largest, n);
    }
    return largest;
}

// Half as large again as the last-level cache, and at least 48 MB: touching
// it leaves none of the game's pictures, back buffer or records cached.
std::vector<uint8_t> evictBuffer(std::max<size_t>(48u << 20, LargestCacheBytes() / 2 * 3));

void Evict() {
    for (size_t i = 0; i < evictBuffer.size(); i += 64) evictBuffer[i] = uint8_t(evictBuffer[i] + 1);
    asm volatile("" : : "r"(evictBuffer.data()) : "memory");
}

struct Case {
    Case(const char* k, const char* l, std::function<void()> f, std::function<void()> b = {})
        : key(k), label(l), frame(std::move(f)), before(std::move(b)) {}
    const char* key;  // figure key prefix
    const char* label;
    std::function<void()> frame;
    // Run untimed before each frame: putting back the world the frame starts
    // from is the benchmark's work, not the game's.
    std::function<void()> before;
    int places = 1;  // for the screen copy: the pairs of buffers, the fastest counting
    long batch = 0;  // warm iterations per round, so that a round takes about 4 ms
    std::vector<double> warm, cold;  // ns per frame, one per round
};

double Ns(Clock::time_point a, Clock::time_point b) {
    return double(std::chrono::duration_cast<std::chrono::nanoseconds>(b - a).count());
}

void Once(Case& c) {
    if (c.before) c.before();
    c.frame();
}

void Calibrate(Case& c) {
    for (int i = 0; i < 20; ++i) Once(c);
    long n = 0;
    const auto start = Clock::now();
    while (Ns(start, Clock::now()) < 4e6) {
        Once(c);
        ++n;
    }
    c.batch = n < 5 ? 5 : n;
}

// ns per frame over `n` frames; with a `before`, each frame is timed alone.
double TimeFrames(Case& c, long n) {
    if (!c.before) {
        const auto start = Clock::now();
        for (long i = 0; i < n; ++i) c.frame();
        return Ns(start, Clock::now()) / double(n);
    }
    double total = 0;
    for (long i = 0; i < n; ++i) {
        c.before();
        const auto start = Clock::now();
        c.frame();
        total += Ns(start, Clock::now());
    }
    return total / double(n);
}

void RunWarm(Case& c) {
    double fastest = 0;
    for (copyPlace = 0; copyPlace < c.places; ++copyPlace) {
        Once(c);  // whatever the previous case left in the caches is this one's again
        const double ns = TimeFrames(c, c.batch);
        if (copyPlace == 0 || ns < fastest) fastest = ns;
    }
    copyPlace = 0;
    c.warm.push_back(fastest);
}

void RunCold(Case& c) {
    constexpr int kColdFrames = 4;
    double fastest = 0;
    for (copyPlace = 0; copyPlace < c.places; ++copyPlace) {
        double total = 0;
        for (int i = 0; i < kColdFrames; ++i) {
            if (c.before) c.before();
            Evict();
            const auto start = Clock::now();
            c.frame();
            total += Ns(start, Clock::now());
        }
        if (copyPlace == 0 || total < fastest) fastest = total;
    }
    copyPlace = 0;
    c.cold.push_back(fastest / kColdFrames);
}

std::vector<double> Ratios(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> r;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) r.push_back(b[i] > 0 ? a[i] / b[i] : NAN);
    return r;
}

}  // namespace

double WorldLoad::Effects() const {
    double sum = 0;
    for (double e : effects) sum += e;
    return sum;
}

namespace {

void BuildWorlds(const Counts& drawn) {
    for (int k = 0; k < kVariants; ++k) {
        BuildWorld(BusyCounts(), Playing, k, busyWorld[k]);
        BuildWorld(drawn, Playing, k, typicalWorld[k]);
        BuildWorld(BusyCounts(), GameOver, k, gameOverWorld[k]);
    }
    progress.state = Title;
}

std::vector<Case> FrameCases() {
    std::vector<Case> cases;
    cases.push_back({"screen_copy", "screen copy (memcpy 640x480x16, fastest of 4 places)", ScreenCopy});
    cases.back().places = kCopyPlaces;
    // The whole copy a frame pays when the record cannot restore only the
    // parts (a frame after a lock, or one with most of the screen drawn over),
    // not the copy a frame over an untouched background skips.
    cases.push_back({"background_copy", "background copy (the game's own, whole)", [] {
                         redrawWhole = 1;
                         DrawBackground();
                         redrawWhole = 0;
                     }});
    cases.push_back({"title_frame", "title frame", [] {
                         progress.state = Title;
                         RunTitleFrame();
                     }});
    cases.push_back({"busy_frame", "busy Playing frame", RunPlayingFrame, [] { Restore(Next(busyWorld)); }});
    cases.push_back(
        {"typical_frame", "typical Playing frame", RunPlayingFrame, [] { Restore(Next(typicalWorld)); }});
    cases.push_back(
        {"gameover_frame", "GameOver frame", RunGameOverFrame, [] { Restore(Next(gameOverWorld)); }});
    // The busy frame with its keyed blits and fills on each path the processor has.
    struct Path {
        plat::PixelPath path;
        const char* key;
        const char* label;
    };
    for (const Path& p : {Path{plat::PixelPath::kAvx512, "busy_frame_avx512", "busy Playing frame, AVX-512 path"},
                          Path{plat::PixelPath::kAvx2, "busy_frame_avx2", "busy Playing frame, AVX2 path"},
                          Path{plat::PixelPath::kSse2, "busy_frame_sse2", "busy Playing frame, SSE2 path"},
                          Path{plat::PixelPath::kPlain, "busy_frame_plain", "busy Playing frame, plain path"}})
        if (plat::HasPixelPath(p.path))
            cases.push_back({p.key, p.label,
                             [path = p.path] {
                                 plat::SetPixelPath(path);
                                 RunPlayingFrame();
                                 plat::SetPixelPath(plat::FastestPixelPath());
                             },
                             [] { Restore(Next(busyWorld)); }});
    return cases;
}

}  // namespace

void MeasureFrames(Report& report, const WorldLoad& typical, int repetitions) {
    char section[160];
    std::snprintf(section, sizeof section,
                  "frames, in-process, headless (us per frame; cold: after touching %zu MB)", evictBuffer.size() >> 20);
    if (!StartBenchGame()) {
        report.Section(section);
        report.Missing("typical_frame_ratio", "typical Playing frame, warm", "copies", "the game did not start")
            .target = Target{true, false, 0.6, {}};
        return;
    }
    const Counts drawn = TypicalCounts(typical);
    int effects = 0;
    for (int e : drawn.effects) effects += e;
    char line[200];
    std::snprintf(line, sizeof line,
                  "the typical frame, as drawn: %d bunnies, %d on parachutes, %d effects, %d particles, %s crate, %s pickup",
                  drawn.bunnies, drawn.bunnyParachutes, effects, drawn.particles, drawn.crate ? "a" : "no",
                  drawn.pickup ? "a" : "no");
    report.Section(line);
    report.Section(section);
    BuildWorlds(drawn);
    std::vector<Case> cases = FrameCases();
    for (Case& c : cases) Calibrate(c);
    for (int r = 0; r < repetitions; ++r) {
        for (Case& c : cases) RunWarm(c);
        for (Case& c : cases) RunCold(c);
    }
    progress.state = Title;

    const Case& copy = cases[0];
    const double copyWarm = Summarize(copy.warm).median, copyCold = Summarize(copy.cold).median;
    auto us = [](std::vector<double> v) {
        for (double& x : v) x /= 1000.0;
        return Summarize(v);
    };
    for (const Case& c : cases) {
        const std::string key = c.key;
        report.Add(key + "_warm_us", std::string(c.label) + ", warm", "us", us(c.warm));
        report.Add(key + "_cold_us", std::string(c.label) + ", cold", "us", us(c.cold));
    }
    report.Section("ratios: median frame / median screen copy of the same rounds (spread: per round)");
    std::vector<Target> targets(cases.size());
    targets[2] = {true, false, 1.0, {}};  // title
    targets[3] = {true, false, 1.5, {}};  // busy
    targets[4] = {true, false, 0.6, {}};  // typical
    for (size_t i = 1; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const std::string key = c.key;
        Spread warm = Summarize(Ratios(c.warm, copy.warm));
        warm.median = copyWarm > 0 ? Summarize(c.warm).median / copyWarm : NAN;
        Figure& f = report.Add(key + "_ratio", std::string(c.label) + ", warm", "copies", warm);
        f.target = targets[i];
        Spread cold = Summarize(Ratios(c.cold, copy.cold));
        cold.median = copyCold > 0 ? Summarize(c.cold).median / copyCold : NAN;
        report.Add(key + "_cold_ratio", std::string(c.label) + ", cold / cold copy", "copies", cold);
    }
    // The same frames against the game's own background copy.
    const double background = Summarize(cases[1].warm).median;
    for (size_t i = 2; i < cases.size(); ++i) {
        Spread s = Summarize(Ratios(cases[i].warm, cases[1].warm));
        s.median = background > 0 ? Summarize(cases[i].warm).median / background : NAN;
        report.Add(std::string(cases[i].key) + "_background_ratio",
                   std::string(cases[i].label) + ", warm / background copy", "bgcopies", s);
    }
}

bool SpinFrames(const WorldLoad& typical, const std::string& key, double seconds) {
    if (!StartBenchGame()) return false;
    BuildWorlds(TypicalCounts(typical));
    for (Case& c : FrameCases()) {
        if (key != c.key) continue;
        long frames = 0;
        double ns = 0;
        const auto start = Clock::now();
        while (Ns(start, Clock::now()) < seconds * 1e9) {
            ns += TimeFrames(c, 100) * 100;
            frames += 100;
        }
        std::printf("%s: %ld frames, %.3f us each\n", c.key, frames, ns / 1000.0 / double(frames));
        std::printf("backgrounds: %u restored (%u of them by blocks), %u whole, %u repeats\n", redrawRecord.restores,
                    redrawRecord.blockRestores, redrawRecord.wholeCopies, redrawRecord.repeats);
        progress.state = Title;
        return true;
    }
    return false;
}
