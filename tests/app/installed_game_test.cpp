// The installed game started outside any data folder, with a live window on
// SDL's dummy drivers: it must read the data installed beside it and keep the
// score in the player's data home.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "bmp_fixture.h"
#include "file_fixtures.h"
#include "headless_run.h"
#include "install_fixture.h"

namespace fs = std::filesystem;

namespace {

struct Env {
    std::string xdgDataHome;  // empty: unset
    fs::path home;
    EnvChanges more = {};  // further settings
};

struct InstalledRun {
    int exitCode = -1;
    std::string output;
    std::vector<nlohmann::json> dumps;
    int32_t TopScoreAt(int frame) const {
        for (const auto& d : dumps)
            if (d.value("frame", -1) == frame) return d["progress"]["topBodyCount"].get<int32_t>();
        ADD_FAILURE() << "no dump for frame " << frame << "\n" << output;
        return -1;
    }
};

// The installed game started in `start` with a live window (SDL's dummy
// drivers), replaying `script`; the script and the dump are named relative to
// `start`, as a player would type them there.
InstalledRun RunInstalled(const fs::path& program, const fs::path& start, const Env& env, const std::string& script,
                          const std::vector<std::string>& extra = {}) {
    WriteFile(start / "script.txt", script);
    ChildSpec plan;
    plan.program = program;
    plan.dir = start;
    plan.env = env.more;
    plan.env["HOME"] = env.home.string();
    plan.env["XDG_DATA_HOME"] = env.xdgDataHome.empty() ? std::nullopt : std::optional<std::string>(env.xdgDataHome);
    plan.env["SDL_VIDEODRIVER"] = "dummy";
    plan.env["SDL_AUDIODRIVER"] = "dummy";
    plan.args = {"--replay", "script.txt", "--dump", "dump.jsonl"};
    plan.args.insert(plan.args.end(), extra.begin(), extra.end());
    const ChildResult r = RunGameChild(plan);
    InstalledRun run;
    run.exitCode = r.exitCode;
    run.output = r.output;
    for (const std::string& line : Lines(ReadFile(start / "dump.jsonl"))) run.dumps.push_back(nlohmann::json::parse(line));
    fs::remove(start / "script.txt");
    fs::remove(start / "dump.jsonl");
    return run;
}

// A game the player starts and leaves alone, with frames of 1.5 s so that the
// replay needs no pacing: the wave lands, the statistics pass in 11 frames and
// the title comes back, which saves the score.
std::string IdleGame(const std::string& extra = "") {
    return "step 1500\nframes 700\nat 2 buttons L\nat 2 dump\nat 3 buttons -\n" + extra;
}

}  // namespace

TEST(InstalledGame, ReadsItsDataAndKeepsItsScoreInTheDataHome) {
    const fs::path prefix = Install("install-run");
    const fs::path root = prefix.parent_path();
    const fs::path start = root / "somewhere", home = root / "home", dataHome = root / "data-home";
    fs::create_directories(start);
    fs::create_directories(dataHome / "lopstrike");
    // Eight bytes: the game reads the first four and, saving, writes four.
    WriteFile(dataHome / "lopstrike/hiscore.dat", Score(7) + std::string("\xAA\xBB\xCC\xDD", 4));
    const std::string shot = (root / "title.bmp").string();
    InstalledRun run = RunInstalled(prefix / "bin/lopstrike", start, {dataHome.string(), home},
                                    IdleGame("at 1 shot " + shot + "\n"), {"--record", "recording.txt"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.TopScoreAt(2), 7) << "the score in the data home was read";
    EXPECT_EQ(run.dumps.back()["progress"]["state"], 0) << "the game should be over and back at the title";
    EXPECT_EQ(run.dumps.back()["fatalMessages"].size(), 0u) << run.output;
    EXPECT_EQ(ReadFile(dataHome / "lopstrike/hiscore.dat"), Score(7)) << "and saved there at the game's end";

    // The pictures came from the install: the title frame is the one the
    // build's data folder gives.
    const fs::path reference = root / "reference.bmp";
    ChildResult ref = RunHeadless("frames 1\nat 1 shot " + reference.string() + "\n");
    ASSERT_EQ(ref.exitCode, 0) << ref.output;
    const Picture expected = ReadBmp(reference), seen = ReadBmp(shot);
    ASSERT_EQ(seen.width, 640);
    EXPECT_TRUE(seen.pixels == expected.pixels) << "the installed game's title frame differs";

    // Paths typed on the command line name files in the folder it started in.
    EXPECT_NE(ReadFile(start / "recording.txt").find("frames 700"), std::string::npos);
    EXPECT_EQ(FilesBelow(start), std::set<std::string>{"recording.txt"});
    EXPECT_FALSE(fs::exists(home / ".local")) << "the data home was given; the home folder stays untouched";
    EXPECT_FALSE(fs::exists(prefix / "share/lopstrike/hiscore.dat"));
}

TEST(InstalledGame, WithoutADataHomeTheScoreIsSavedInAPrivateFolderUnderHome) {
    const fs::path prefix = Install("install-home");
    const fs::path root = prefix.parent_path();
    const fs::path start = root / "start", home = root / "home";
    fs::create_directories(start);
    fs::create_directories(home);
    InstalledRun run = RunInstalled(prefix / "bin/lopstrike", start, {"", home}, IdleGame());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.TopScoreAt(2), 0);
    EXPECT_EQ(run.dumps.back()["fatalMessages"].size(), 0u) << run.output;
    EXPECT_EQ(ReadFile(home / ".local/share/lopstrike/hiscore.dat"), Score(0));
    for (const char* made : {".local", ".local/share", ".local/share/lopstrike"}) {
        struct stat info;
        ASSERT_EQ(stat((home / made).c_str(), &info), 0) << made;
        EXPECT_EQ(info.st_mode & 0777, 0700u) << made;
    }
    EXPECT_TRUE(FilesBelow(start).empty());
}

TEST(InstalledGame, WhereTheInstalledGameLooksForTheScore) {
    const fs::path prefix = Install("install-where");
    const fs::path root = prefix.parent_path(), program = prefix / "bin/lopstrike";
    const fs::path share = prefix / "share/lopstrike";
    const std::string script = "frames 3\nat 2 dump\n";
    // A separate score in every place the game might look.
    const fs::path home = root / "home", dataHome = root / "data-home";
    fs::create_directories(home / ".local/share/lopstrike");
    WriteFile(home / ".local/share/lopstrike/hiscore.dat", Score(11));
    fs::create_directories(dataHome / "lopstrike");
    WriteFile(dataHome / "lopstrike/hiscore.dat", Score(9));
    const fs::path empty = root / "empty", dataCopy = CopyOfGameData("install-where-data");
    fs::create_directories(empty);
    WriteFile(dataCopy / "hiscore.dat", Score(5));

    struct Case {
        const char* name;
        fs::path start;
        std::string xdg;
        int32_t score;
    } cases[] = {
        {"an empty folder, data home set", empty, dataHome.string(), 9},
        {"an empty folder, no data home", empty, "", 11},
        {"an empty folder, a relative data home", empty, "data-home", 11},
        {"a data folder: its own score, as always", dataCopy, dataHome.string(), 5},
        {"the installed data folder itself", share, dataHome.string(), 9},
    };
    for (const Case& c : cases) {
        InstalledRun run = RunInstalled(program, c.start, {c.xdg, home}, script);
        ASSERT_EQ(run.exitCode, 0) << c.name << "\n" << run.output;
        EXPECT_EQ(run.TopScoreAt(2), c.score) << c.name;
    }
    EXPECT_TRUE(FilesBelow(empty).empty());
    EXPECT_FALSE(fs::exists(share / "hiscore.dat"));

    // Headless runs keep the current folder as their data folder wherever the
    // program lies: here there is no data, and the score is the folder's own.
    WriteFile(empty / "hiscore.dat", Score(3));
    WriteFile(root / "headless.txt", script);
    ChildSpec headless;
    headless.program = program;
    headless.dir = empty;
    headless.env = {{"HOME", (root / "other-home").string()}};
    headless.args = {"--headless", "--script", (root / "headless.txt").string(), "--dump",
                     (root / "headless.jsonl").string()};
    ASSERT_EQ(RunGameChild(headless).exitCode, 0);
    const auto dumps = Lines(ReadFile(root / "headless.jsonl"));
    ASSERT_FALSE(dumps.empty());
    EXPECT_EQ(nlohmann::json::parse(dumps.front())["progress"]["topBodyCount"], 3);
    EXPECT_FALSE(fs::exists(root / "other-home"));
}

TEST(InstalledGame, ASoundfontNamedRelativeToTheStartingFolderStillLoads) {
    const fs::path prefix = Install("install-soundfont");
    const fs::path root = prefix.parent_path(), start = root / "start";
    fs::create_directories(start / "fonts");
    fs::create_symlink("/usr/share/sounds/sf2/TimGM6mb.sf2", start / "fonts/gm.sf2");
    struct Case {
        const char* list;
        bool loads;
    } cases[] = {
        {"fonts/gm.sf2", true},
        {"fonts/missing.sf2;fonts/gm.sf2", true},
        {"fonts/missing.sf2:fonts/gm.sf2", true},
        {"fonts/missing.sf2", false},
    };
    for (const Case& c : cases) {
        InstalledRun run = RunInstalled(prefix / "bin/lopstrike", start, {"", root / "home", {{"SDL_SOUNDFONTS", c.list}}},
                                        "frames 3\n", {"--record", "recording.txt"});
        ASSERT_EQ(run.exitCode, 0) << c.list << "\n" << run.output;
        const std::string recording = ReadFile(start / "recording.txt");
        ASSERT_NE(recording.find("frames 3"), std::string::npos) << c.list;
        // A recording notes a soundfont that did not load.
        EXPECT_EQ(recording.find("fail soundfont") == std::string::npos, c.loads) << c.list << "\n" << recording;
    }
}


namespace {

// The installed game started by a player without rights on the test's files
// (root runs it as "nobody"), in `start`, with HOME and XDG_DATA_HOME only as
// `settings` gives them; the script, the dump and the output lie in `work`.
ChildResult RunInstalledAsPlayer(const fs::path& program, const fs::path& start, const EnvChanges& settings,
                                 const fs::path& work) {
    ChildSpec plan;
    plan.program = program;
    plan.dir = start;
    plan.workDir = work;
    plan.env = {{"XDG_DATA_HOME", std::nullopt}, {"HOME", std::nullopt}};
    for (const auto& [name, value] : settings) plan.env[name] = value;
    plan.env["SDL_VIDEODRIVER"] = "dummy";
    plan.env["SDL_AUDIODRIVER"] = "dummy";
    plan.script = IdleGame();
    plan.replay = true;
    plan.dumps = Dumps::Closing;
    plan.prepare = BecomeUnprivileged;
    return RunGameChild(plan);
}

}  // namespace

// A place for the score that cannot be made or written is passed over for the
// next: the data home, the home folder's, the folder the game started in.
// Where none can keep it, the game says so once and plays on without it.
TEST(InstalledGame, AScoreFolderThatCannotBeMadeOrWrittenIsPassedOver) {
    OpenTempDir root("install-unusable");
    const fs::path prefix = InstallAt(root.path / "prefix"), program = prefix / "bin/lopstrike";
    const fs::path notAFolder = root.work / "a-file", home = root.work / "home";
    const fs::path writable = root.work / "start", locked = root.path / "locked";
    WriteFile(notAFolder, "");
    fs::create_directories(home);
    fs::create_directories(writable);
    fs::create_directories(locked);
    chmod(home.c_str(), 0777);
    chmod(writable.c_str(), 0777);
    chmod(locked.c_str(), 0555);
    struct Case {
        const char* name;
        EnvChanges settings;
        fs::path start;
        fs::path kept;  // where the score must be, or empty for nowhere
    } cases[] = {
        {"the data home names a file", {{"XDG_DATA_HOME", notAFolder.string()}, {"HOME", home.string()}}, locked,
         home / ".local/share/lopstrike/hiscore.dat"},
        {"HOME is /", {{"HOME", "/"}}, writable, writable / "hiscore.dat"},
        {"no HOME, started where nothing may be written", {}, locked, {}},
        {"nowhere at all", {{"XDG_DATA_HOME", notAFolder.string()}, {"HOME", "/"}}, locked, {}},
    };
    for (const Case& c : cases) {
        const fs::path work = root.work / ("run-" + std::to_string(&c - cases));
        fs::create_directories(work);
        chmod(work.c_str(), 0777);
        const ChildResult run = RunInstalledAsPlayer(program, c.start, c.settings, work);
        EXPECT_EQ(run.exitCode, 0) << c.name << "\n" << run.output;
        if (run.dumps.empty()) {
            ADD_FAILURE() << c.name << ": no dump\n" << run.output;
            continue;
        }
        EXPECT_EQ(run.last()["progress"]["state"], 0) << c.name << ": the game should be over and back at the title";
        EXPECT_EQ(run.last()["fatalMessages"].size(), 0u) << c.name << ": " << run.last()["fatalMessages"];
        const std::string line = "no folder can keep the best body count";
        if (c.kept.empty()) {
            const size_t at = run.output.find(line);
            EXPECT_NE(at, std::string::npos) << c.name << "\n" << run.output;
            EXPECT_EQ(run.output.find(line, at + 1), std::string::npos) << c.name << ": said once\n" << run.output;
        } else {
            EXPECT_EQ(ReadFile(c.kept), Score(0)) << c.name << "\n" << run.output;
            fs::remove(c.kept);
            EXPECT_EQ(run.output.find(line), std::string::npos) << c.name << "\n" << run.output;
        }
        EXPECT_TRUE(FilesBelow(locked).empty()) << c.name;
        EXPECT_FALSE(fs::exists(writable / "hiscore.dat")) << c.name;
        EXPECT_FALSE(fs::exists(prefix / "share/lopstrike/hiscore.dat")) << c.name;
    }
}
