// hiscore.dat as the player's machine may really hold it: short or long,
// a folder or a pipe in its place, a folder the game cannot write, a file
// system with no inode left, and a save that is killed half way. The real
// program runs headless in each case.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "file_fixtures.h"
#include "headless_run.h"

namespace fs = std::filesystem;

namespace {

// A game the player starts and then leaves alone: the first wave lands
// before frame 600 and the statistics end 16.5 s later, well before the end.
constexpr int kIdleGameFrames = 1700;

std::string IdleGame(const std::string& extra = "") {
    return "frames " + std::to_string(kIdleGameFrames) + "\nat 2 buttons L\nat 3 buttons -\n" + extra;
}

int32_t LittleEndian(const std::string& bytes) {
    uint32_t v = 0;
    for (size_t i = 0; i < bytes.size() && i < 4; ++i) v |= uint32_t(uint8_t(bytes[i])) << (8 * i);
    return int32_t(v);
}

const std::string kStored("\x07\x00\x00\x00", 4);

// One line of strace's output: "PID  name(arguments)   = result".
struct SystemCall {
    std::string name, args, result;
};

std::vector<SystemCall> ReadTrace(const std::string& text) {
    std::vector<SystemCall> calls;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t open = line.find('('), close = line.rfind(')'), equals = line.rfind("= ");
        const size_t nameStart = line.find_first_not_of("0123456789 ");
        if (open == std::string::npos || close == std::string::npos || equals == std::string::npos ||
            close < open || equals < close || nameStart > open)
            continue;
        const std::string result = line.substr(equals + 2);
        calls.push_back({line.substr(nameStart, open - nameStart), line.substr(open + 1, close - open - 1),
                         result.substr(0, result.find(' '))});
    }
    return calls;
}

// The files a save makes beside hiscore.dat on its way, that a killed save leaves.
std::vector<fs::path> NewFilesIn(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const std::string& name : NamesIn(dir))
        if (name.rfind("hiscore.dat.new", 0) == 0) found.push_back(dir / name);
    return found;
}

TEST(HighScoreFile, AnyLengthFromZeroToEightBytesStartsTheGame) {
    // The score is little-endian: a short file fills the low-order bytes, a
    // long one gives its first four.
    const std::string bytes("\x39\x30\x02\x81\x11\x22\x33\x44", 8);
    for (size_t n = 0; n <= bytes.size(); ++n) {
        fs::path dir = CopyOfGameData("hiscore-len");
        WriteFile(dir / "hiscore.dat", bytes.substr(0, n));
        ChildSpec options;
        options.dir = dir;
        ChildResult r = RunHeadless("frames 3\nat 2 dump\n", options);
        ASSERT_EQ(r.exitCode, 0) << n << " bytes\n" << r.output;
        EXPECT_EQ(r.at(2)["progress"]["topBodyCount"].get<int32_t>(), LittleEndian(bytes.substr(0, n)))
            << n << " bytes";
        EXPECT_EQ(r.at(2)["fatalMessages"].size(), 0u) << n << " bytes";
        EXPECT_EQ(ReadFile(dir / "hiscore.dat"), bytes.substr(0, n)) << "read only, never written";
    }
}

TEST(HighScoreFile, AnEightByteFileIsRewrittenAsFourAtTheEndOfAGame) {
    fs::path dir = CopyOfGameData("hiscore-long");
    WriteFile(dir / "hiscore.dat", std::string("\x39\x30\x00\x00\xAA\xBB\xCC\xDD", 8));
    ChildSpec options;
    options.dir = dir;
    ChildResult r = RunHeadless(IdleGame(), options);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.last()["progress"]["state"], 0) << "the game should be over and saved";
    EXPECT_EQ(ReadFile(dir / "hiscore.dat"), std::string("\x39\x30\x00\x00", 4));
    EXPECT_FALSE(fs::exists(dir / "hiscore.dat.new"));
}

TEST(HighScoreFile, AFolderInItsPlaceIsReadAsNoScoreAndTheFailedSaveIsReported) {
    fs::path dir = CopyOfGameData("hiscore-folder");
    fs::create_directories(dir / "hiscore.dat" / "inside");
    ChildSpec options;
    options.dir = dir;
    ChildResult r = RunHeadless(IdleGame("at 2 dump\n"), options);
    ASSERT_EQ(r.exitCode, 1) << r.output;
    EXPECT_EQ(r.at(2)["progress"]["topBodyCount"], 0);
    EXPECT_TRUE(fs::is_directory(dir / "hiscore.dat" / "inside"));
    EXPECT_FALSE(fs::exists(dir / "hiscore.dat.new"));
    // The best could not be saved, and the player is told so.
    EXPECT_EQ(r.last()["fatalMessages"], nlohmann::json({"FOPEN FAILED!"}));
}

// A data folder the game may not write in, as a user without rights on it (as
// root the game runs as "nobody", since root ignores permission bits). Where
// hiscore.dat itself can be written it is rewritten in place and the game
// goes on; only where it cannot does every game end in "FOPEN FAILED!".
TEST(HighScoreFile, AnUnwritableFolderSavesInPlaceOrShowsFopenFailed) {
    const std::string eightBytes("\x07\x00\x00\x00\xAA\xBB\xCC\xDD", 8);
    struct Case {
        const char* name;
        bool hasFile;
        fs::perms fileMode;
        bool saved;
    } cases[] = {
        {"a file anyone may write", true, fs::perms(0666), true},
        {"a read-only file", true, fs::perms(0444), false},
        {"no file yet", false, fs::perms(0), false},
    };
    for (const Case& c : cases) {
        OpenTempDir open("unwritable");
        const fs::path dir = open.path / "game";
        CopyGameDataTo(dir);
        if (c.hasFile) {
            WriteFile(dir / "hiscore.dat", eightBytes);
            fs::permissions(dir / "hiscore.dat", c.fileMode);
        }
        chmod(dir.c_str(), 0555);
        ChildSpec options;
        options.prepare = BecomeUnprivileged;
        options.dir = dir;
        options.workDir = open.work;
        ChildResult r = RunHeadlessInChild(IdleGame(), options);
        chmod(dir.c_str(), 0755);
        ASSERT_EQ(r.exitCode, c.saved ? 0 : 1) << c.name << "\n" << r.output;
        ASSERT_FALSE(r.dumps.empty()) << c.name;
        const auto& last = r.last();
        EXPECT_EQ(last["progress"]["state"], 0) << c.name;
        if (c.saved) {
            EXPECT_EQ(last["fatalMessages"].size(), 0u) << c.name << ": " << last["fatalMessages"];
            EXPECT_EQ(last["frame"], kIdleGameFrames) << c.name;
            EXPECT_EQ(ReadFile(dir / "hiscore.dat"), kStored) << c.name << ": rewritten as four bytes";
            continue;
        }
        EXPECT_EQ(last["fatalMessages"], nlohmann::json({"FOPEN FAILED!"})) << c.name;
        EXPECT_EQ(last["quitRequested"], 1) << c.name;
        // The program closed right after the return, long before the script's end.
        EXPECT_LT(last["frame"].get<int>(), kIdleGameFrames - 50) << c.name;
        EXPECT_EQ(fs::exists(dir / "hiscore.dat"), c.hasFile) << c.name;
        if (c.hasFile) {
            EXPECT_EQ(ReadFile(dir / "hiscore.dat"), eightBytes) << c.name;
        }
    }
}

// A file system with no inode left, where no new file can be made but
// hiscore.dat can still be rewritten: the game saves and plays on.
TEST(HighScoreFile, AFolderWithNoInodeLeftSavesInPlace) {
    std::string whyNot;
    if (!CanMountPrivateTmpfs(&whyNot)) GTEST_SKIP() << "cannot mount a private tmpfs: " << whyNot;
    const fs::path dir = MakeTempDir("no-inodes"), work = MakeTempDir("no-inodes-work");
    ChildSpec options;
    options.prepare = [&](std::string* why) {
        if (!MountPrivateTmpfs(dir, "size=32m,nr_inodes=4096", why)) return false;
        CopyGameDataTo(dir);
        WriteFile(dir / "hiscore.dat", std::string("\x07\x00\x00\x00\xAA\xBB\xCC\xDD", 8));
        return UseUpInodes(dir, why);
    };
    // The tmpfs goes with the child: what the save left is copied out first.
    options.finish = [&](std::string* why) {
        WriteFile(work / "saved.dat", ReadFile(dir / "hiscore.dat"));
        *why = "could not copy the score out";
        return fs::exists(work / "saved.dat");
    };
    options.dir = dir;
    options.workDir = work;
    ChildResult r = RunHeadlessInChild(IdleGame(), options);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ASSERT_FALSE(r.dumps.empty());
    EXPECT_EQ(r.last()["fatalMessages"].size(), 0u) << r.last()["fatalMessages"];
    EXPECT_EQ(r.last()["frame"], kIdleGameFrames) << "the game should have played on";
    EXPECT_EQ(r.last()["progress"]["state"], 0);
    EXPECT_EQ(ReadFile(work / "saved.dat"), kStored);
    EXPECT_TRUE(fs::is_empty(dir)) << "the tmpfs outlived its test";
}

// The new best reaches the disk before it replaces the old (the new file is
// flushed before the rename, the folder after it), so a power cut at any
// moment leaves one of the two. Seen in the system calls of a real run.
TEST(HighScoreFile, TheNewFileIsFlushedBeforeTheRenameAndTheFolderAfter) {
    if (Shell("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
    const fs::path dir = CopyOfGameData("hiscore-flush"), work = MakeTempDir("hiscore-flush-work");
    WriteFile(dir / "hiscore.dat", kStored);
    const fs::path trace = work / "trace.txt";
    ChildSpec options;
    // The leak checker of the sanitizer build cannot work under a tracer.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    const std::string noLeakCheck = std::string(sanitizer ? sanitizer : "") + ":detect_leaks=0";
    options.launcher = {"env", "ASAN_OPTIONS=" + noLeakCheck, "strace", "-f", "-qq", "-o", trace.string(), "-e",
                        "trace=open,openat,fsync,fdatasync,rename,renameat,renameat2"};
    options.dir = dir;
    options.workDir = work;
    ChildResult r = RunHeadlessInChild(IdleGame(), options);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ASSERT_EQ(r.last()["fatalMessages"].size(), 0u);

    const std::vector<SystemCall> calls = ReadTrace(ReadFile(trace));
    auto find = [&](size_t from, const std::function<bool(const SystemCall&)>& wanted) {
        for (size_t i = from; i < calls.size(); ++i)
            if (wanted(calls[i])) return i;
        return calls.size();
    };
    auto has = [](const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; };
    const size_t made = find(0, [&](const SystemCall& c) {
        return c.name.rfind("open", 0) == 0 && has(c.args, "\"hiscore.dat.new-");
    });
    ASSERT_LT(made, calls.size()) << "no new file was made\n" << ReadFile(trace);
    const std::string& args = calls[made].args;
    const size_t nameStart = args.find("\"hiscore.dat.new-");
    const std::string name = args.substr(nameStart, args.find('"', nameStart + 1) - nameStart + 1);
    const std::string fd = calls[made].result;
    EXPECT_TRUE(has(args, "O_EXCL") && has(args, "O_NOFOLLOW")) << args;
    const size_t flushed = find(made, [&](const SystemCall& c) {
        return (c.name == "fsync" || c.name == "fdatasync") && c.args == fd && c.result == "0";
    });
    const size_t renamed = find(made, [&](const SystemCall& c) {
        return c.name.rfind("rename", 0) == 0 && has(c.args, name) && has(c.args, "\"hiscore.dat\"") && c.result == "0";
    });
    ASSERT_LT(renamed, calls.size()) << "the new file was not renamed over the old\n" << ReadFile(trace);
    EXPECT_LT(flushed, renamed) << "the new file must be flushed before the rename";
    const size_t folder = find(renamed, [&](const SystemCall& c) {
        return c.name.rfind("open", 0) == 0 && has(c.args, "\".\"") && has(c.args, "O_DIRECTORY");
    });
    ASSERT_LT(folder, calls.size()) << "the folder was not opened after the rename";
    const std::string folderFd = calls[folder].result;
    EXPECT_LT(find(folder, [&](const SystemCall& c) { return c.name == "fsync" && c.args == folderFd && c.result == "0"; }),
              calls.size())
        << "the folder must be flushed after the rename";
    EXPECT_EQ(ReadFile(dir / "hiscore.dat"), kStored);
}

// A named pipe in place of hiscore.dat and of a picture: start-up must not wait
// on them; both read as missing, and the pipes stay.
TEST(HighScoreFile, PipesInPlaceOfTheScoreAndAPictureDoNotHangStartUp) {
    const fs::path dir = CopyOfGameData("pipes"), work = MakeTempDir("pipes-work");
    ASSERT_EQ(mkfifo((dir / "hiscore.dat").c_str(), 0644), 0);
    fs::remove(dir / "gfx" / "gfx001.dat");
    ASSERT_EQ(mkfifo((dir / "gfx" / "gfx001.dat").c_str(), 0644), 0);
    ChildSpec options;
    options.timeoutSeconds = 30;
    options.dir = dir;
    options.workDir = work;
    ChildResult r = RunHeadlessInChild("frames 3\nat 2 dump\n", options);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.at(2)["progress"]["topBodyCount"], 0);
    EXPECT_EQ(r.at(2)["fatalMessages"].size(), 0u);
    EXPECT_TRUE(fs::is_fifo(dir / "hiscore.dat"));
    EXPECT_TRUE(fs::is_fifo(dir / "gfx" / "gfx001.dat"));
}

TEST(HighScoreFile, ASaveKilledHalfWayKeepsTheStoredBest) {
    if (Shell("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
    fs::path dir = CopyOfGameData("hiscore-killed"), work = MakeTempDir("hiscore-killed-work");
    WriteFile(dir / "hiscore.dat", kStored);
    // The new file is made, then the game is killed as it writes the best
    // into it (the save's write is the run's only pwrite).
    ChildSpec killed;
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    const std::string noLeakCheck = std::string(sanitizer ? sanitizer : "") + ":detect_leaks=0";
    killed.launcher = {"env", "ASAN_OPTIONS=" + noLeakCheck, "strace", "-f", "-qq", "-o", "/dev/null",
                       "-e", "trace=pwrite64", "-e", "inject=pwrite64:signal=SIGKILL"};
    killed.dir = dir;
    killed.workDir = work;
    ChildResult k = RunHeadlessInChild(IdleGame(), killed);
    ASSERT_EQ(k.exitCode, 128 + SIGKILL) << k.output;
    const std::vector<fs::path> leftovers = NewFilesIn(dir);
    ASSERT_EQ(leftovers.size(), 1u) << "the game did not die in the save";
    EXPECT_LT(fs::file_size(leftovers[0]), 4u);
    EXPECT_EQ(ReadFile(dir / "hiscore.dat"), kStored);

    // The next run reads the old best, and its own save is not blocked by the
    // leftover, which it leaves alone: it may be another game's save.
    ChildSpec options;
    options.dir = dir;
    ChildResult r = RunHeadless(IdleGame("at 2 dump\n"), options);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.at(2)["progress"]["topBodyCount"], 7);
    EXPECT_EQ(r.last()["fatalMessages"].size(), 0u);
    EXPECT_EQ(ReadFile(dir / "hiscore.dat"), kStored);
    EXPECT_EQ(NewFilesIn(dir), leftovers);
}

}  // namespace
