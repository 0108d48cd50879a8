// Whatever the data folder holds, the game plays on: each of the 38 data files
// in turn missing, empty, cut at half its length, or replaced by noise of its
// own length, under a 20,000-frame game of the built-in player. What is
// missing just goes missing: no picture, no sound, no song, no message.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "headless_run.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFrames = 20000;

enum class Damage { Missing, Empty, CutInHalf, Noise };

struct DamageCase {
    std::string file;  // relative to the data folder
    Damage damage;
    uint32_t noiseSeed;
};

std::vector<DamageCase> AllCases() {
    std::vector<std::string> files;
    auto add = [&](const char* pattern, int count) {
        for (int i = 0; i < count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, pattern, i);
            files.push_back(name);
        }
    };
    add("gfx/gfx%03d.dat", 3);
    add("sfx/sfx%03d.dat", 31);
    add("music/mc%03d.dat", 4);
    std::vector<DamageCase> cases;
    uint32_t seed = 1;
    for (const std::string& f : files)
        for (Damage d : {Damage::Missing, Damage::Empty, Damage::CutInHalf, Damage::Noise})
            cases.push_back({f, d, seed++});
    return cases;
}

const char* DamageName(Damage d) {
    switch (d) {
        case Damage::Missing: return "missing";
        case Damage::Empty: return "empty";
        case Damage::CutInHalf: return "cut";
        case Damage::Noise: return "noise";
    }
    return "?";
}

// The same bytes on every run, so a failure can be repeated.
std::string Noise(size_t length, uint32_t seed) {
    std::string bytes(length, '\0');
    uint32_t state = seed * 2654435761u + 12345u;
    for (char& c : bytes) {
        state = state * 1664525u + 1013904223u;
        c = static_cast<char>(state >> 24);
    }
    return bytes;
}

void Damaged(const fs::path& path, const DamageCase& c) {
    const std::string original = ReadFile(path);
    ASSERT_FALSE(original.empty()) << path << " should have been generated";
    switch (c.damage) {
        case Damage::Missing: fs::remove(path); break;
        case Damage::Empty: WriteFile(path, ""); break;
        case Damage::CutInHalf: WriteFile(path, original.substr(0, original.size() / 2)); break;
        case Damage::Noise: WriteFile(path, Noise(original.size(), c.noiseSeed)); break;
    }
}

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.file << " " << DamageName(c.damage); }

class DamagedData : public testing::TestWithParam<DamageCase> {};

TEST_P(DamagedData, TheBuiltInPlayerPlaysToTheEnd) {
    const DamageCase& c = GetParam();
    ChildSpec options;
    options.dir = CopyOfGameData("damaged");
    Damaged(options.dir / c.file, c);
    if (HasFatalFailure()) return;

    ChildResult r = RunHeadless("autoplay\nframes " + std::to_string(kFrames) + "\n", options);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    for (const char* report : {"Sanitizer", "runtime error"})
        EXPECT_EQ(r.output.find(report), std::string::npos) << r.output;
    ASSERT_FALSE(r.dumps.empty());
    const auto& last = r.last();
    EXPECT_EQ(last["frame"], kFrames) << "the run ended early";
    EXPECT_EQ(last["fatalMessages"].size(), 0u) << last["fatalMessages"];
    // The player kept playing: games were won and lost and the best was saved.
    EXPECT_GT(last["progress"]["topBodyCount"].get<int>(), 0);
    EXPECT_TRUE(fs::exists(options.dir / "hiscore.dat"));
}

INSTANTIATE_TEST_SUITE_P(EachFile, DamagedData, testing::ValuesIn(AllCases()),
                         [](const testing::TestParamInfo<DamageCase>& param) {
                             std::string name = fs::path(param.param.file).stem().string();
                             return name + "_" + DamageName(param.param.damage);
                         });

}  // namespace
