// The mix as a player hears it: recorded sessions replayed by the real game
// with real audio into a file through SDL's disk driver (in real time), then
// measured: the title song against sustained machine-gun fire, and a busy
// game's output against full scale.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "headless_run.h"

namespace fs = std::filesystem;

namespace {

struct Heard {
    double seconds = 0, rmsDb = -999;
    int clipped = 0;
};

// RMS over the span from the first to the last sample above silence, since
// start-up and the end of a replay are quiet.
Heard Measure(const fs::path& capture) {
    std::string bytes = ReadFile(capture);
    std::vector<int16_t> s(bytes.size() / 2);
    std::memcpy(s.data(), bytes.data(), s.size() * 2);
    Heard h;
    size_t first = s.size(), last = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        h.clipped += s[i] == 32767 || s[i] == -32768;
        if (std::abs(s[i]) > 8) {
            first = std::min(first, i);
            last = i;
        }
    }
    if (first > last) return h;
    double sum = 0;
    for (size_t i = first; i <= last; ++i) sum += double(s[i]) * s[i];
    h.seconds = double(last + 1 - first) / 2 / 22050;
    h.rmsDb = 10 * std::log10(sum / double(last + 1 - first) / (32768.0 * 32768.0));
    return h;
}

struct Session {
    fs::path data, recording, capture;
    nlohmann::json last;  // the headless run's closing dump
};

// Records the script headless, for replaying with sound.
Session Record(const std::string& name, const std::string& script) {
    Session s;
    s.data = CopyOfGameData(name);
    s.recording = s.data / (name + ".rec");
    s.capture = s.data / (name + ".raw");
    ChildSpec options;
    options.dir = s.data;
    options.args = {"--record", s.recording.string()};
    ChildResult r = RunHeadless(script, options);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    if (!r.dumps.empty()) s.last = r.last();
    return s;
}

// The session replayed live, its sound captured by SDL's disk driver.
ChildSpec Replay(const Session& s, const std::vector<std::string>& extra = {}) {
    ChildSpec plan;
    plan.dir = s.data;
    plan.args = {"--replay", s.recording.string()};
    plan.args.insert(plan.args.end(), extra.begin(), extra.end());
    plan.env = {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", s.capture.string()}};
    plan.output = OutputTo::Null;
    return plan;
}

// Plays the replays at once and waits for them all; true when all succeed.
bool ReplayTogether(const std::vector<ChildSpec>& replays) {
    std::vector<GameChild> children(replays.size());
    for (size_t i = 0; i < replays.size(); ++i) children[i].Start(replays[i]);
    bool ok = true;
    for (GameChild& child : children) ok = child.Finish().exitCode == 0 && ok;
    return ok;
}

}  // namespace

TEST(Mix, TheTitleSongSitsLevelWithSustainedFire) {
    Session title = Record("title", "frames 250\n");
    // A game started, the crosshair brought down over the empty fields, the
    // trigger held for 29 shots: before the magazine runs out and reloads.
    Session fire = Record("fire", "at 1 buttons L\nat 2 buttons -\nat 3 move 0 200\nat 40 buttons L\nframes 205\n");
    ASSERT_EQ(fire.last["progress"]["shotsFired"], 29);
    ASSERT_EQ(fire.last["progress"]["hits"], 0);
    // The fire is heard alone: the synthesizer is made to fail.
    ASSERT_TRUE(ReplayTogether({Replay(title), Replay(fire, {"--fail-step", "music"})}));
    Heard song = Measure(title.capture), shots = Measure(fire.capture);
    ASSERT_GT(song.seconds, 3.0);
    ASSERT_GT(shots.seconds, 2.0);
    EXPECT_NEAR(song.rmsDb, shots.rmsDb, 6.0) << "title song " << song.rmsDb << " dBFS, fire " << shots.rmsDb;
}

TEST(Mix, ABusyGameStaysUnderFullScale) {
    // The built-in player's first ten seconds: waves shot down as they come,
    // cries, crates and shotgun blasts over one another and the game song.
    Session game = Record("busy", "autoplay\nframes 625\n");
    ASSERT_GE(game.last["progress"]["bodyCount"], 50);
    ASSERT_TRUE(ReplayTogether({Replay(game)}));
    Heard h = Measure(game.capture);
    ASSERT_GT(h.seconds, 8.0);
    EXPECT_EQ(h.clipped, 0) << "RMS " << h.rmsDb << " dBFS";
}
