// Games recorded once and kept in tests/fixtures/sessions, replayed headless:
// every dump must come out byte for byte as it was recorded and every shot
// pixel for pixel, so that reshaping the code cannot change what the game
// does unnoticed. tools/record-sessions.sh records them anew; run it only to
// change the game on purpose. A shot is 900 KB, so most are kept only as
// SHA-256 digests (shots.sha256) and a few as pictures beside them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bmp_fixture.h"
#include "headless_run.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using Dumps = std::vector<json>;

struct Session {
    const char* name;
    bool live;  // played in a window; its live run's closing dump is kept too
    // What the session is there to show, read from its stored dumps, so that
    // recording it anew cannot quietly lose it.
    std::function<std::string(const Dumps&)> shows;
};

// For gtest's messages, in place of the record's bytes.
void PrintTo(const Session& s, std::ostream* out) { *out << s.name; }

int State(const json& d) { return d["progress"]["state"].get<int>(); }

std::string Unless(bool ok, const std::string& what) { return ok ? "" : what; }

bool Any(const Dumps& dumps, const std::function<bool(const json&)>& test) {
    for (const json& d : dumps)
        if (test(d)) return true;
    return false;
}

// A game over followed by a game: the statistics ran out or were left.
bool PlaysOnAfterAGameOver(const Dumps& dumps) {
    bool over = false;
    for (const json& d : dumps) {
        if (State(d) == 2) over = true;
        if (over && State(d) == 1) return true;
    }
    return false;
}

const Session kSessions[] = {
    {"autoplay", false,
     [](const Dumps& d) {
         return Unless(PlaysOnAfterAGameOver(d) && Any(d, [](const json& x) { return State(x) == 0; }),
                       "a game, its statistics, the title and the next game");
     }},
    {"by-hand", false,
     [](const Dumps& d) {
         return Unless(Any(d, [](const json& x) { return x["pickup"]["active"] == 1; }) &&
                           PlaysOnAfterAGameOver(d) && d.back()["quitRequested"] == 1,
                       "the crate shot open, a second game, Esc");
     }},
    {"rgb555", false,
     [](const Dumps& d) {
         return Unless(d.back()["isRgb555"] == 1 && State(d.back()) == 1, "a game on a 5-5-5 back buffer");
     }},
    {"tick-wrap", false,
     [](const Dumps& d) {
         const bool before = Any(d, [](const json& x) { return State(x) == 1 && x["tick"] > 4294900000u; });
         const bool after = Any(d, [](const json& x) { return State(x) == 1 && x["tick"] < 100000u; });
         return Unless(before && after && PlaysOnAfterAGameOver(d), "a game across the wrap of the clock");
     }},
    {"live-autoplay", true,
     [](const Dumps& d) { return Unless(d.back()["progress"]["shotsFired"] > 0, "a game in a window"); }},
    {"live-by-hand", true,
     [](const Dumps& d) {
         return Unless(d.back()["progress"]["shells"] < 5 && d.back()["progress"]["shotsFired"] > 0,
                       "both weapons fired by hand in a window");
     }},
};

fs::path SessionDir(const std::string& name) {
    return fs::path(LOPSTRIKE_SOURCE_DIR) / "tests" / "fixtures" / "sessions" / name;
}

Dumps ParseDumps(const fs::path& path) {
    Dumps dumps;
    for (const std::string& line : Lines(ReadFile(path))) dumps.push_back(json::parse(line));
    return dumps;
}

// File name -> digest, as sha256sum writes them.
std::map<std::string, std::string> ReadDigests(const fs::path& path) {
    std::map<std::string, std::string> digests;
    for (const std::string& line : Lines(ReadFile(path))) digests[line.substr(66)] = line.substr(0, 64);
    return digests;
}

std::string Sha256(const fs::path& path) { return ShellOutput("sha256sum '" + path.string() + "'").substr(0, 64); }

// Where two pictures first differ, or empty.
std::string FirstPixelDifference(const fs::path& expected, const fs::path& actual) {
    const Picture a = ReadBmp(expected), b = ReadBmp(actual);
    if (a.width != b.width || a.height != b.height)
        return std::to_string(b.width) + "x" + std::to_string(b.height) + " instead of " +
               std::to_string(a.width) + "x" + std::to_string(a.height);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (!(a.at(x, y) == b.at(x, y))) return "first at " + std::to_string(x) + "," + std::to_string(y);
    return "the same pixels in a different file";
}

// A shot that differs is kept where a person can look at it.
std::string KeepForLooking(const std::string& session, const fs::path& shot) {
    const fs::path kept = fs::path(testing::TempDir()) / ("recorded-" + session + "-" + shot.filename().string());
    std::error_code ignored;
    fs::copy_file(shot, kept, fs::copy_options::overwrite_existing, ignored);
    return kept.string();
}

class RecordedSession : public testing::TestWithParam<Session> {};

TEST_P(RecordedSession, ReplaysToTheSameDumpsAndShots) {
    const Session& s = GetParam();
    const fs::path dir = SessionDir(s.name);
    const fs::path storedDump = dir / "dump.jsonl";
    ASSERT_TRUE(fs::is_regular_file(dir / "recording.txt")) << dir;
    ASSERT_TRUE(fs::is_regular_file(storedDump)) << dir;

    ChildSpec options;
    options.dir = CopyOfGameData(std::string("session-") + s.name);
    const ChildResult r =
        RunHeadlessKeeping(ReadFile(dir / "recording.txt") + ReadFile(dir / "checks.txt"), {}, options);
    ASSERT_EQ(r.exitCode, 0) << r.output;

    if (ReadFile(r.dumpFile) != ReadFile(storedDump)) {
        const std::string difference = FirstDumpDifference(storedDump, r.dumpFile);
        ADD_FAILURE() << s.name << ": the dumps differ from " << storedDump << ": "
                      << (difference.empty() ? "the same values, written differently" : difference);
    }

    const auto digests = ReadDigests(dir / "shots.sha256");
    ASSERT_FALSE(digests.empty()) << s.name;
    for (const auto& [file, digest] : digests) {
        const fs::path shot = options.dir / file;
        ASSERT_TRUE(fs::is_regular_file(shot)) << s.name << ": no " << file << "\n" << r.output;
        const fs::path kept = dir / file;
        if (fs::exists(kept)) {
            EXPECT_EQ(Sha256(kept), digest) << s.name << ": " << kept << " is not the picture its digest names";
            if (ReadFile(kept) != ReadFile(shot))
                ADD_FAILURE() << s.name << ": " << file << " differs, " << FirstPixelDifference(kept, shot)
                              << "; the new one is " << KeepForLooking(s.name, shot);
        } else if (Sha256(shot) != digest) {
            ADD_FAILURE() << s.name << ": " << file << " differs from its digest; the new one is "
                          << KeepForLooking(s.name, shot);
        }
    }
    // No shot was taken that has no digest.
    size_t shots = 0;
    for (const auto& entry : fs::directory_iterator(options.dir))
        if (entry.path().extension() == ".bmp") ++shots;
    EXPECT_EQ(shots, digests.size()) << s.name;

    EXPECT_EQ(s.shows(ParseDumps(storedDump)), "") << s.name;
}

class LiveRecordedSession : public testing::TestWithParam<Session> {};

// What the live run wrote as its closing dump, its headless replay writes too.
TEST_P(LiveRecordedSession, ReplaysHeadlessToTheClosingDumpOfTheLiveRun) {
    const Session& s = GetParam();
    const fs::path dir = SessionDir(s.name);
    const std::vector<std::string> live = Lines(ReadFile(dir / "live-dump.jsonl"));
    ASSERT_EQ(live.size(), 1u) << s.name;
    // The plain recording, without the added dumps and shots.
    const ChildResult r = RunHeadlessKeeping(ReadFile(dir / "recording.txt"), {});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::vector<std::string> replayed = Lines(ReadFile(r.dumpFile));
    ASSERT_EQ(replayed.size(), 1u) << s.name;
    EXPECT_EQ(replayed[0], live[0]) << s.name << ": "
                                    << json::diff(json::parse(live[0]), json::parse(replayed[0])).dump();
    EXPECT_EQ(json::parse(live[0])["quitRequested"], 1) << s.name << ": the live run was left with Esc";
}

std::string TestName(const testing::TestParamInfo<Session>& info) {
    std::string name = info.param.name;
    for (char& c : name)
        if (c == '-') c = '_';
    return name;
}

std::vector<Session> LiveSessions() {
    std::vector<Session> live;
    for (const Session& s : kSessions)
        if (s.live) live.push_back(s);
    return live;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RecordedSession, testing::ValuesIn(kSessions), TestName);
INSTANTIATE_TEST_SUITE_P(Fixtures, LiveRecordedSession, testing::ValuesIn(LiveSessions()), TestName);

}  // namespace
