// The best body count is not lost on any way out of the program (Esc in a
// game or on the statistics screen, the window closed, a signal), a second
// copy of the game never lowers it, and a score file that cannot be read is
// left as it is.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

#include "file_fixtures.h"
#include "headless_run.h"
#include "install_fixture.h"
#include "live_run.h"

namespace fs = std::filesystem;

namespace {

const std::string kLowBest("\x03\x00\x00\x00", 4);

int32_t StoredBest(const fs::path& file) {
    const std::string bytes = ReadFile(file);
    uint32_t v = 0;
    for (size_t i = 0; i < bytes.size() && i < 4; ++i) v |= uint32_t(uint8_t(bytes[i])) << (8 * i);
    return int32_t(v);
}

int32_t TopScore(const nlohmann::json& dump) { return dump["progress"]["topBodyCount"].get<int32_t>(); }
int State(const nlohmann::json& dump) { return dump["progress"]["state"].get<int>(); }

// The built-in player's first game: on the statistics screen from about
// frame 16200 to 17200, with a best far above kLowBest.
std::string AutoplayGame(const std::string& extra) { return "seed 1\nautoplay\nframes 17600\n" + extra; }

// A dump read from a named pipe only as fast as the test asks: with a dump
// in every frame, the game waits as soon as the pipe is full, a few frames
// past the last dump read, so the test knows where the game is when it acts.
struct DumpPipe {
    fs::path path;
    int fd = -1;
    int keepOpen = -1;  // a writer, so that reading before the game opens it is no end of file
    std::string buffered;

    explicit DumpPipe(const fs::path& dir) : path(dir / "dump.pipe") {
        if (mkfifo(path.c_str(), 0666) != 0) return;
        fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        keepOpen = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    }
    ~DumpPipe() {
        if (fd >= 0) close(fd);
        if (keepOpen >= 0) close(keepOpen);
    }
    // More bytes, or false at the end; a game that hangs ends it after a minute.
    bool ReadMore() {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 60000) <= 0) return false;
        char chunk[4096];
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n <= 0) return false;
        buffered.append(chunk, size_t(n));
        if (keepOpen >= 0) {  // the game has it open now
            close(keepOpen);
            keepOpen = -1;
        }
        return true;
    }
    // The next dump, or null at the end.
    nlohmann::json Next() {
        size_t end;
        while ((end = buffered.find('\n')) == std::string::npos)
            if (!ReadMore()) return nlohmann::json();
        const std::string line = buffered.substr(0, end);
        buffered.erase(0, end + 1);
        return nlohmann::json::parse(line);
    }
    // Every dump to the end; the last, or null.
    nlohmann::json Last() {
        nlohmann::json last;
        for (nlohmann::json d = Next(); !d.is_null(); d = Next()) last = d;
        return last;
    }
};

// A headless run in `dir` whose dump goes into `pipe`; its script and output lie beside the pipe.
void StartHeld(GameChild& child, const fs::path& dir, const std::string& script, const DumpPipe& pipe) {
    ChildSpec run;
    run.dir = dir;
    run.workDir = pipe.path.parent_path();
    run.script = script;
    run.args = {"--dump", pipe.path.string()};
    run.timeoutSeconds = 60;
    child.Start(run);
}

// A dump in every frame from `from` on, for a hundred frames.
std::string DumpsFrom(int from) {
    std::string s;
    for (int f = from; f < from + 100; ++f) s += "at " + std::to_string(f) + " dump\n";
    return s;
}

struct WayOut {
    const char* name;
    std::string extra;  // script lines
    int heldAt;         // the frame the game is held in, or 0 for none
    int signalNumber;   // sent while held
    int state;          // the state it ends in
};

TEST(BestKept, EveryWayOutOfAHeadlessRunSavesABestAboveTheOneOnFile) {
    const WayOut ways[] = {
        {"Esc in a game", "at 8000 esc\n", 0, 0, 1},
        {"Esc on the statistics screen", "at 16600 esc\n", 0, 0, 2},
        {"SIGTERM on the statistics screen", DumpsFrom(16600), 16600, SIGTERM, 2},
        {"SIGINT on the statistics screen", DumpsFrom(16600), 16600, SIGINT, 2},
        {"SIGHUP on the statistics screen", DumpsFrom(16600), 16600, SIGHUP, 2},
    };
    for (const WayOut& way : ways) {
        const fs::path dir = CopyOfGameData("way-out");
        WriteFile(dir / "hiscore.dat", kLowBest);
        nlohmann::json last;
        int exitCode = -1;
        std::string output;
        if (!way.heldAt) {
            ChildSpec o;
            o.dir = dir;
            ChildResult r = RunHeadless(AutoplayGame(way.extra), o);
            exitCode = r.exitCode;
            output = r.output;
            last = r.last();
        } else {
            DumpPipe pipe(MakeTempDir("way-out-pipe"));
            ASSERT_GE(pipe.fd, 0) << way.name;
            GameChild game;
            StartHeld(game, dir, AutoplayGame(way.extra), pipe);
            const nlohmann::json held = pipe.Next();
            ASSERT_FALSE(held.is_null()) << way.name << ": " << game.Output();
            ASSERT_EQ(held["frame"], way.heldAt) << way.name;
            ASSERT_EQ(State(held), 2) << way.name << ": not on the statistics screen";
            game.Signal(way.signalNumber);
            last = pipe.Last();
            ChildResult r = game.Finish();
            exitCode = r.exitCode;
            output = r.output;
            ASSERT_FALSE(last.is_null()) << way.name << ": no closing dump\n" << output;
            EXPECT_LT(last["frame"].get<int>(), way.heldAt + 99) << way.name << ": it did not end while held";
        }
        // Ended in good order; a signal's end is passed on, as a shell expects.
        EXPECT_EQ(exitCode, way.signalNumber ? 128 + way.signalNumber : 0) << way.name << "\n" << output;
        EXPECT_EQ(State(last), way.state) << way.name;
        EXPECT_GT(TopScore(last), 3) << way.name;
        EXPECT_EQ(StoredBest(dir / "hiscore.dat"), TopScore(last)) << way.name << ": the best shown was lost";
        EXPECT_EQ(fs::file_size(dir / "hiscore.dat"), 4u) << way.name;
    }
}

// A best no higher than the one on file leaves the file alone on the way out:
// it is only written when there is something to keep.
TEST(BestKept, LeavingWithoutANewBestWritesNothing) {
    const fs::path dir = CopyOfGameData("no-new-best");
    WriteFile(dir / "hiscore.dat", Score(5000) + "tail");  // a longer file shows any rewrite
    ChildSpec o;
    o.dir = dir;
    ChildResult r = RunHeadless(AutoplayGame("at 8000 esc\n"), o);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(TopScore(r.last()), 5000);
    EXPECT_EQ(ReadFile(dir / "hiscore.dat"), Score(5000) + "tail");
}

// The window closed and a signal, in a live game on an X server of the test's
// own: a replay of the built-in player held in its first game.
TEST(BestKept, ClosingTheWindowOrSignallingALiveGameSavesTheBest) {
    XServer x(1024, 768, false);
    ASSERT_TRUE(x.ok);
    const fs::path work = MakeTempDir("live-way-out");
    // Frames of 1.5 s: the replay needs no pacing and has kills by frame 600.
    WriteFile(work / "replay.txt", "seed 1\nautoplay\nstep 1500\nframes 5000\n" + DumpsFrom(600));
    struct LiveWay {
        const char* name;
        int signalNumber;  // 0: the window is closed
    } ways[] = {{"the window closed", 0}, {"SIGTERM", SIGTERM}};
    for (const LiveWay& way : ways) {
        DumpPipe pipe(MakeTempDir("live-way-out-pipe"));
        ASSERT_GE(pipe.fd, 0);
        LiveGame game(x, {"--windowed", "--replay", (work / "replay.txt").string(), "--dump", pipe.path.string()},
                      {{"SDL_RENDER_DRIVER", "software"}});
        const nlohmann::json held = pipe.Next();
        ASSERT_FALSE(held.is_null()) << way.name << ": " << game.Output();
        ASSERT_EQ(held["frame"], 600) << way.name;
        ASSERT_EQ(State(held), 1) << way.name;
        ASSERT_GT(TopScore(held), 0) << way.name;
        ASSERT_FALSE(game.window.empty()) << way.name << ": " << game.Output();
        if (way.signalNumber) game.process.Signal(way.signalNumber);
        else x.Run(ProbeBinary() + " close " + game.window);
        const nlohmann::json last = pipe.Last();
        const int exitCode = game.process.Wait(60);
        EXPECT_EQ(exitCode, way.signalNumber ? 128 + way.signalNumber : 0) << way.name << "\n" << game.Output();
        ASSERT_FALSE(last.is_null()) << way.name << ": no closing dump\n" << game.Output();
        EXPECT_LT(last["frame"].get<int>(), 699) << way.name << ": it did not end while held";
        EXPECT_EQ(State(last), 1) << way.name;
        EXPECT_TRUE(fs::exists(game.dir / "hiscore.dat")) << way.name << ": the best was not saved";
        EXPECT_EQ(StoredBest(game.dir / "hiscore.dat"), TopScore(last)) << way.name;
    }
}

// Two copies of the game in one folder, each held after start-up with the
// best it read: whichever saves last, the larger best stays.
TEST(BestKept, TwoCopiesNeverLowerTheBestInEitherOrder) {
    const std::string strong = AutoplayGame(DumpsFrom(2));  // a game to 1437
    const std::string idle = "step 1500\nframes 700\nat 2 buttons L\nat 3 buttons -\n" + DumpsFrom(2);
    for (bool strongFirst : {true, false}) {
        const std::string order = strongFirst ? "the better copy ends first" : "the better copy ends last";
        const fs::path dir = CopyOfGameData("two-copies");
        WriteFile(dir / "hiscore.dat", kLowBest);
        DumpPipe strongPipe(MakeTempDir("two-copies-a")), idlePipe(MakeTempDir("two-copies-b"));
        GameChild a, b;
        StartHeld(a, dir, strong, strongPipe);
        StartHeld(b, dir, idle, idlePipe);
        // Both have read the best on file and wait a few frames on.
        ASSERT_EQ(TopScore(strongPipe.Next()), 3) << order;
        ASSERT_EQ(TopScore(idlePipe.Next()), 3) << order;
        DumpPipe& first = strongFirst ? strongPipe : idlePipe;
        DumpPipe& second = strongFirst ? idlePipe : strongPipe;
        const nlohmann::json firstLast = first.Last();
        EXPECT_EQ((strongFirst ? a : b).Finish().exitCode, 0) << order;
        const nlohmann::json secondLast = second.Last();
        EXPECT_EQ((strongFirst ? b : a).Finish().exitCode, 0) << order;
        ASSERT_FALSE(firstLast.is_null() || secondLast.is_null()) << order;
        EXPECT_EQ(TopScore(strongFirst ? firstLast : secondLast), 1437) << order;
        EXPECT_EQ(State(strongFirst ? secondLast : firstLast), 0) << order << ": the idle copy's game was not over";
        EXPECT_EQ(StoredBest(dir / "hiscore.dat"), 1437) << order;
    }
}

// hiscore.dat that the player may write but not read (mode 0200): its best
// is unknown, so it is never replaced; the game says so once and plays on.
TEST(BestKept, AScoreFileThatCannotBeReadIsNeverReplaced) {
    OpenTempDir open("unreadable-best");
    const fs::path dir = open.path / "game";
    CopyGameDataTo(dir);
    chmod(dir.c_str(), 0777);
    WriteFile(dir / "hiscore.dat", Score(5000));
    ChildSpec options = InFolder(dir);
    options.workDir = open.work;
    options.prepare = [&](std::string* why) {
        // As the player who owns it; root reads any file.
        if (geteuid() == 0 && chown((dir / "hiscore.dat").c_str(), 65534, 65534) != 0) return (*why = "chown"), false;
        if (chmod((dir / "hiscore.dat").c_str(), 0200) != 0) return (*why = "chmod"), false;
        return BecomeUnprivileged(why);
    };
    ChildResult r = RunHeadlessInChild(AutoplayGame("at 2 dump\n"), options);
    chmod((dir / "hiscore.dat").c_str(), 0600);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(TopScore(r.at(2)), 0) << "its best is not known";
    EXPECT_EQ(State(r.last()), 1) << "the game played on past the statistics";
    EXPECT_EQ(r.last()["fatalMessages"].size(), 0u) << r.last()["fatalMessages"];
    size_t said = 0;
    for (size_t at = r.output.find("cannot read the best body count"); at != std::string::npos;
         at = r.output.find("cannot read the best body count", at + 1))
        ++said;
    EXPECT_EQ(said, 1u) << r.output;
    EXPECT_NE(r.output.find("hiscore.dat"), std::string::npos) << r.output;
    EXPECT_EQ(ReadFile(dir / "hiscore.dat"), Score(5000));
    EXPECT_EQ(NamesIn(dir), (std::set<std::string>{"gfx", "hiscore.dat", "music", "sfx"}));
}

}  // namespace
