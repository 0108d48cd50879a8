// hiscore.dat as the player's machine may really hold it: short or long,
// a folder in its place, a folder the game cannot write, and a save that is
// killed half way. The real program runs headless in each case.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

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

TEST(HighScoreFile, AnyLengthFromZeroToEightBytesStartsTheGame) {
    // The score is little-endian: a short file fills the low-order bytes, a
    // long one gives its first four.
    const std::string bytes("\x39\x30\x02\x81\x11\x22\x33\x44", 8);
    for (size_t n = 0; n <= bytes.size(); ++n) {
        fs::path dir = CopyOfGameData("hiscore-len");
        WriteFile(dir / "hiscore.dat", bytes.substr(0, n));
        HeadlessOptions options;
        options.dataDir = dir;
        HeadlessResult r = RunHeadless("frames 3\nat 2 dump\n", options);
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
    HeadlessOptions options;
    options.dataDir = dir;
    HeadlessResult r = RunHeadless(IdleGame(), options);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.last()["progress"]["state"], 0) << "the game should be over and saved";
    EXPECT_EQ(ReadFile(dir / "hiscore.dat"), std::string("\x39\x30\x00\x00", 4));
    EXPECT_FALSE(fs::exists(dir / "hiscore.dat.new"));
}

TEST(HighScoreFile, AFolderInItsPlaceIsReadAsNoScoreAndTheFailedSaveIsReported) {
    fs::path dir = CopyOfGameData("hiscore-folder");
    fs::create_directories(dir / "hiscore.dat" / "inside");
    HeadlessOptions options;
    options.dataDir = dir;
    HeadlessResult r = RunHeadless(IdleGame("at 2 dump\n"), options);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.at(2)["progress"]["topBodyCount"], 0);
    EXPECT_TRUE(fs::is_directory(dir / "hiscore.dat" / "inside"));
    EXPECT_FALSE(fs::exists(dir / "hiscore.dat.new"));
    // The best could not be saved, and the player is told so.
    EXPECT_EQ(r.last()["fatalMessages"], nlohmann::json({"FOPEN FAILED!"}));
}

// A data folder the game cannot write in. As root a read-only folder is still
// writable, so there a folder named hiscore.dat.new, where the save writes
// first, stands in for it; as any other user the folder really is read-only.
TEST(HighScoreFile, AnUnwritableFolderShowsFopenFailedAtTheReturnToTheTitle) {
    for (bool readOnly : {false, true}) {
        if (readOnly && geteuid() == 0) continue;
        fs::path dir = CopyOfGameData("hiscore-unwritable");
        WriteFile(dir / "hiscore.dat", kStored);
        if (readOnly) chmod(dir.c_str(), 0555);
        else fs::create_directory(dir / "hiscore.dat.new");
        HeadlessOptions options;
        options.dataDir = dir;
        HeadlessResult r = RunHeadless(IdleGame(), options);
        chmod(dir.c_str(), 0755);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        const auto& last = r.last();
        ASSERT_EQ(last["fatalMessages"].size(), 1u) << last["fatalMessages"];
        EXPECT_EQ(last["fatalMessages"][0], "FOPEN FAILED!");
        EXPECT_EQ(last["quitRequested"], 1);
        // The program closed right after the return, long before the script's end.
        EXPECT_LT(last["frame"].get<int>(), kIdleGameFrames - 50);
        EXPECT_EQ(last["progress"]["state"], 0);
        EXPECT_EQ(ReadFile(dir / "hiscore.dat"), kStored);
    }
}

// Runs the game with its file size limited to `limit` bytes, so that the save
// is killed by SIGXFSZ in the middle of writing. Gives the wait status.
int RunWithFileSizeLimit(const fs::path& dir, const std::string& script, rlim_t limit) {
    fs::path scriptPath = dir / ".." / (dir.filename().string() + "-script.txt");
    WriteFile(scriptPath, script);
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        if (chdir(dir.c_str()) != 0) _exit(120);
        signal(SIGXFSZ, SIG_DFL);
        rlimit r{limit, limit};
        setrlimit(RLIMIT_FSIZE, &r);
        execl(LOPSTRIKE_BIN, LOPSTRIKE_BIN, "--headless", "--script", scriptPath.c_str(), "--dump",
              "/dev/null", static_cast<char*>(nullptr));
        _exit(121);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

TEST(HighScoreFile, ASaveKilledHalfWayKeepsTheStoredBest) {
    fs::path dir = CopyOfGameData("hiscore-killed");
    WriteFile(dir / "hiscore.dat", kStored);
    // Two bytes may be written, then the write of the other two kills the game.
    int status = RunWithFileSizeLimit(dir, IdleGame(), 2);
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    ASSERT_TRUE(fs::exists(dir / "hiscore.dat.new")) << "the game did not die in the save";
    EXPECT_LT(fs::file_size(dir / "hiscore.dat.new"), 4u);
    EXPECT_EQ(ReadFile(dir / "hiscore.dat"), kStored);

    // The next run reads the old best, and its own save replaces the leftover.
    HeadlessOptions options;
    options.dataDir = dir;
    HeadlessResult r = RunHeadless(IdleGame("at 2 dump\n"), options);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.at(2)["progress"]["topBodyCount"], 7);
    EXPECT_EQ(r.last()["fatalMessages"].size(), 0u);
    EXPECT_EQ(ReadFile(dir / "hiscore.dat"), kStored);
    EXPECT_FALSE(fs::exists(dir / "hiscore.dat.new"));
}

}  // namespace
