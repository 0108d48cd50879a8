// The last games played, kept in games/ beside hiscore.dat without being
// asked: live runs on SDL's dummy drivers, each ended with SIGTERM (in good
// order, as a player's Esc) once the game being kept has run a while.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/desktop/kept_games.h"
#include "file_fixtures.h"
#include "fresh_start.h"
#include "game/hud.h"
#include "headless_run.h"
#include "install_fixture.h"
#include "live_run.h"
#include "session/recorder.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kKept = 5;  // as the README says
const EnvChanges kDummy = {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}};

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

std::set<std::string> Kept(const fs::path& games) {
    return fs::is_directory(games) ? NamesIn(games) : std::set<std::string>{};
}

// The frames a recording holds in full: its `frames N` line.
int FramesIn(const fs::path& recording) {
    const std::string text = ReadFile(recording);
    const size_t at = text.rfind("\nframes ");
    return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + 8);
}

// Runs the game in `run.dir` until `ready` holds, then ends it with SIGTERM.
ChildResult PlayUntil(ChildSpec run, const std::function<bool()>& ready) {
    run.timeoutSeconds = 60;
    GameChild game;
    game.Start(run);
    const bool inTime = WaitUntil([&] { return ready() || game.Output().find("lopstrike:") != std::string::npos; }, 60);
    game.Signal(SIGTERM);
    ChildResult r = game.Finish();
    if (!inTime) r.output += "\n(the test stopped waiting)";
    return r;
}

// A live game in `dir` ended once the recording that appeared in `games`
// holds `frames` frames; that recording's name goes to `*name`.
ChildResult PlayKept(const fs::path& dir, const fs::path& games, const std::vector<std::string>& args,
                       int frames, std::string* name) {
    const std::set<std::string> before = Kept(games);
    ChildSpec run;
    run.dir = dir;
    run.args = args;
    run.env = kDummy;
    name->clear();
    return PlayUntil(run, [&] {
        for (const std::string& n : Kept(games))
            if (!before.count(n)) *name = n;
        return !name->empty() && FramesIn(games / *name) >= frames;
    });
}

// A kept file is a whole recording: it starts as one and ends with its count.
void ExpectRecording(const fs::path& path, const std::string& what) {
    const std::string text = ReadFile(path);
    EXPECT_EQ(text.rfind("# Lopstrike recording", 0), 0u) << what << ": " << text.substr(0, 200);
    EXPECT_GT(FramesIn(path), 0) << what;
    EXPECT_EQ(text.substr(text.rfind('\n', text.size() - 2) + 1, 7), "frames ") << what;
}

}  // namespace

// Six games in a row: the folder keeps the last five, the first is dropped,
// and a file of the player's own there is never touched. A run that never
// leaves the title screen keeps nothing and drops nothing.
TEST(KeptGames, TheLastFiveStayTheOldestGoesAndARunOnTheTitleCountsForNothing) {
    const fs::path dir = CopyOfGameData("kept-roll"), games = dir / "games";
    fs::create_directories(games);
    WriteFile(games / "my-best.txt", "mine");
    std::vector<std::string> played;
    for (size_t game = 1; game <= kKept + 1; ++game) {
        std::string name;
        ChildResult r = PlayKept(dir, games, {"--autoplay"}, 30, &name);
        ASSERT_EQ(r.exitCode, 128 + SIGTERM) << "game " << game << "\n" << r.output;
        EXPECT_EQ(r.output, "") << "game " << game;
        ASSERT_FALSE(name.empty()) << "game " << game << ": nothing was being kept";
        played.push_back(name);
        std::set<std::string> expected{"my-best.txt"};
        for (size_t i = played.size() - std::min(played.size(), kKept); i < played.size(); ++i)
            expected.insert(played[i]);
        EXPECT_EQ(Kept(games), expected) << "after game " << game;
        ExpectRecording(games / name, name);
    }
    EXPECT_EQ(ReadFile(games / "my-best.txt"), "mine");

    const std::set<std::string> kept = Kept(games);
    std::string name;
    ChildResult r = PlayKept(dir, games, {}, 30, &name);
    ASSERT_EQ(r.exitCode, 128 + SIGTERM) << r.output;
    EXPECT_FALSE(name.empty()) << "the run was recorded while it ran";
    EXPECT_EQ(Kept(games), kept) << "a run that never left the title";
}

// With the clock set back (or names from a machine whose clock ran ahead),
// the game just played still stays: the oldest of the others goes. Names the
// game does not give are never dropped.
TEST(KeptGames, TheGameJustPlayedStaysWhateverTheOthersAreNamed) {
    const fs::path dir = CopyOfGameData("kept-clock"), games = dir / "games";
    fs::create_directories(games / "1999-01-01_00-00-00.txt");  // a folder
    const std::vector<std::string> future = {"2999-01-01_00-00-00.txt", "2999-01-01_00-00-00-2.txt",
                                             "2999-01-01_00-00-00-10.txt", "2999-03-01_00-00-00.txt",
                                             "2999-12-31_23-59-59.txt"};
    const std::vector<std::string> others = {"2000-01-01_00-00-00.txt.bak", "2000-01-01_00-00-00.TXT",
                                             "2000-01-01_00-00-00", "2000-01-01_00-00-00-0.txt",
                                             "2000-01-01 00-00-00.txt", "best.txt"};
    for (const std::string& n : future) WriteFile(games / n, "# Lopstrike recording\nframes 1\n");
    for (const std::string& n : others) WriteFile(games / n, "kept by hand");
    std::string name;
    ChildResult r = PlayKept(dir, games, {"--autoplay"}, 30, &name);
    ASSERT_EQ(r.exitCode, 128 + SIGTERM) << r.output;
    ASSERT_FALSE(name.empty());
    // The first of the five, by time and then by number, is the oldest.
    std::set<std::string> expected(future.begin() + 1, future.end());
    expected.insert(others.begin(), others.end());
    expected.insert("1999-01-01_00-00-00.txt");
    expected.insert(name);
    EXPECT_EQ(Kept(games), expected);
}

// Tests and measuring must not litter, and a replay is no new game; a
// recording asked for with --record is the one the player gets.
TEST(KeptGames, HeadlessRunsReplaysAndRecordingsAskedForKeepNothing) {
    const fs::path work = MakeTempDir("kept-nothing");
    WriteFile(work / "game.txt", "seed 3\nautoplay\nstep 1500\nframes 40\n");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        bool endsByItself;
    } cases[] = {
        {"a headless run", {"--headless", "--script", (work / "game.txt").string(), "--dump", "/dev/null"}, true},
        {"a replay", {"--replay", (work / "game.txt").string()}, true},
        {"a run with --record", {"--autoplay", "--record", (work / "asked.txt").string()}, false},
    };
    for (const Case& c : cases) {
        ChildSpec run;
        run.dir = CopyOfGameData("kept-nothing");
        run.args = c.args;
        run.env = kDummy;
        ChildResult r = c.endsByItself ? RunGameChild(run)
                                         : PlayUntil(run, [&] { return FramesIn(work / "asked.txt") >= 30; });
        EXPECT_EQ(r.exitCode, c.endsByItself ? 0 : 128 + SIGTERM) << c.name << "\n" << r.output;
        EXPECT_FALSE(fs::exists(run.dir / "games")) << c.name;
    }
    ExpectRecording(work / "asked.txt", "the recording asked for");
}

// The kept recording is the game as it was played: replayed headless and in
// the window it closes with the live run's own dump.
TEST(KeptGames, AKeptGameReplaysToTheLiveRunsClosingDump) {
    const fs::path dir = CopyOfGameData("kept-replay"), games = dir / "games";
    const fs::path live = MakeTempDir("kept-replay-dumps") / "live.jsonl";
    std::string name;
    ChildResult r = PlayKept(dir, games, {"--autoplay", "--dump", live.string()}, 200, &name);
    ASSERT_EQ(r.exitCode, 128 + SIGTERM) << r.output;
    ASSERT_FALSE(name.empty());
    ASSERT_EQ(Lines(ReadFile(live)).size(), 1u);
    const std::string recording = ReadFile(games / name);

    ChildResult headless = RunHeadless(recording);
    ASSERT_EQ(headless.exitCode, 0) << headless.output;
    EXPECT_EQ(FirstDumpDifference(live, headless.dumpFile), "") << "headless";

    ChildSpec window;
    window.args = {"--replay", (games / name).string(), "--dump", (live.parent_path() / "window.jsonl").string()};
    window.env = kDummy;
    ChildResult replay = RunGameChild(window);
    ASSERT_EQ(replay.exitCode, 0) << replay.output;
    EXPECT_EQ(FirstDumpDifference(live, live.parent_path() / "window.jsonl"), "") << "in the window";
}

// A game that cannot be kept is said once on standard error and the game
// plays on to its ordinary end; nothing is written through a link or into
// another user's folder.
TEST(KeptGames, AGameThatCannotBeKeptIsSaidOnceAndChangesNothingElse) {
    struct Case {
        const char* name;
        std::function<bool(const fs::path& games, const fs::path& elsewhere)> prepare;  // false: cannot here
        long sizeLimit;
        std::string said;  // after "lopstrike: "
    } cases[] = {
        {"games is a file", [](const fs::path& g, const fs::path&) { WriteFile(g, "x"); return true; }, -1,
         "games: it is not a folder; the game plays on"},
        {"games is a link",
         [](const fs::path& g, const fs::path& e) {
             fs::create_symlink(e, g);
             return true;
         },
         -1, "games: it is a link; the game plays on"},
        {"games is another user's",
         [](const fs::path& g, const fs::path&) {
             fs::create_directory(g);
             return chown(g.c_str(), 65534, 65534) == 0;
         },
         -1, "games: it is another user's; the game plays on"},
        {"the disk fills up", [](const fs::path&, const fs::path&) { return true; }, 3000,
         "File too large (it keeps frames 1 to "},
    };
    for (const Case& c : cases) {
        const fs::path dir = CopyOfGameData("kept-fails"), games = dir / "games";
        const fs::path elsewhere = MakeTempDir("kept-elsewhere");
        if (!c.prepare(games, elsewhere)) {
            std::printf("%s: skipped, it needs root\n", c.name);
            continue;
        }
        ChildSpec run;
        run.dir = dir;
        run.args = {"--autoplay"};
        run.env = kDummy;
        run.fileSizeLimit = c.sizeLimit;
        ChildResult r = PlayUntil(run, [] { return false; });  // until it says something
        // Still playing when told to end, and ended as it would have been.
        EXPECT_EQ(r.exitCode, 128 + SIGTERM) << c.name << "\n" << r.output;
        EXPECT_EQ(Count(r.output, "lopstrike: "), 1u) << c.name << "\n" << r.output;
        EXPECT_EQ(Count(r.output, c.said), 1u) << c.name << "\n" << r.output;
        EXPECT_TRUE(NamesIn(elsewhere).empty()) << c.name;
        if (c.sizeLimit < 0) {
            EXPECT_TRUE(fs::is_regular_file(games) || Kept(games).empty()) << c.name;
            continue;
        }
        // What was written before the disk filled is kept, as a whole recording.
        const std::set<std::string> kept = Kept(games);
        ASSERT_EQ(kept.size(), 1u) << c.name;
        const fs::path recording = games / *kept.begin();
        ExpectRecording(recording, c.name);
        const int frames = FramesIn(recording);
        EXPECT_NE(r.output.find(c.said + std::to_string(frames) + ")"), std::string::npos) << r.output;
        ChildResult replay = RunHeadless(ReadFile(recording));
        EXPECT_EQ(replay.exitCode, 0) << replay.output;
        EXPECT_EQ(replay.last()["frame"], frames);
    }
}

// The installed game keeps its games beside its score in the data home; with
// no place for the score it keeps none either. Run as a player without rights
// on the test's files, so that root's reach does not hide a place that
// cannot be written.
TEST(KeptGames, TheInstalledGameKeepsThemBesideItsScoreOrNowhere) {
    OpenTempDir root("kept-installed");
    const fs::path program = InstallAt(root.path / "prefix") / "bin/lopstrike";
    const fs::path dataHome = root.work / "data-home", start = root.work / "start", locked = root.path / "locked";
    const fs::path notAFolder = root.work / "a-file";
    WriteFile(notAFolder, "");
    for (const fs::path& p : {dataHome, start, locked}) fs::create_directories(p);
    chmod(dataHome.c_str(), 0777);
    chmod(start.c_str(), 0777);
    chmod(locked.c_str(), 0555);
    struct Case {
        const char* name;
        fs::path xdgDataHome, start;
        fs::path games;  // where a game must be kept, or empty for nowhere
    } cases[] = {
        {"the data home", dataHome, start, dataHome / "lopstrike/games"},
        {"nowhere", notAFolder, locked, {}},
    };
    for (const Case& c : cases) {
        ChildSpec run;
        run.program = program;
        run.dir = c.start;
        run.workDir = root.work / (std::string("run-") + std::to_string(&c - cases));
        fs::create_directories(run.workDir);
        run.args = {"--autoplay"};
        run.env = kDummy;
        run.env["XDG_DATA_HOME"] = c.xdgDataHome.string();
        run.env["HOME"] = "/";
        run.prepare = BecomeUnprivileged;
        run.timeoutSeconds = 60;
        GameChild game;
        game.Start(run);
        // Until it has said something (where nothing keeps the score) or
        // has kept a while.
        WaitUntil([&] {
            if (game.Output().find("lopstrike:") != std::string::npos) return true;
            const std::set<std::string> kept = Kept(c.games);
            return kept.size() == 1 && FramesIn(c.games / *kept.begin()) >= 30;
        }, 40);
        game.Signal(SIGTERM);
        const ChildResult r = game.Finish();
        const std::string said = r.output;
        EXPECT_EQ(r.exitCode, 128 + SIGTERM) << c.name << "\n" << said;
        EXPECT_TRUE(FilesBelow(locked).empty()) << c.name;
        EXPECT_TRUE(FilesBelow(start).empty()) << c.name;
        if (c.games.empty()) {
            EXPECT_EQ(Count(said, "lopstrike: "), 1u) << c.name << ": only the score's place is said\n" << said;
            continue;
        }
        EXPECT_EQ(said, "") << c.name;
        const std::set<std::string> kept = Kept(c.games);
        ASSERT_EQ(kept.size(), 1u) << c.name;
        ExpectRecording(c.games / *kept.begin(), c.name);
        EXPECT_EQ(fs::status(c.games).permissions() & fs::perms::all, fs::perms::owner_all) << c.name;
    }
}

class KeptGameFrames : public FreshStart {};

// A recording is kept only when it holds the frame in which a game began: a
// write that failed before then leaves a recording of the title alone.
TEST_F(KeptGameFrames, OnlyARecordingThatHoldsTheStartOfAGameIsKept) {
    struct Case {
        uint32_t framesWritten, firstGameFrame;
        bool kept;
    } cases[] = {{10, 0, false}, {0, 1, false}, {4, 5, false}, {5, 5, true}, {9, 5, true}};
    for (const Case& c : cases) {
        const fs::path dir = MakeTempDir("kept-frames");
        const std::string score = (dir / "hiscore.dat").string();
        highScoreFile = score.c_str();
        StartKeepingGame(session::LaunchOptions{});
        ASSERT_EQ(Kept(dir / "games").size(), 1u);
        for (uint32_t f = 1; f <= c.framesWritten; ++f) session::EndRecordedFrame(f, false);
        session::FinishRecording(c.framesWritten);
        FinishKeepingGame(c.firstGameFrame);
        EXPECT_EQ(Kept(dir / "games").size(), c.kept ? 1u : 0u)
            << c.framesWritten << " frames written, the game began in frame " << c.firstGameFrame;
    }
}
