// The save and load of the best body count where hiscore.dat is not a plain
// file in a plain folder: links, a link where the save writes, a pipe, a
// folder that has no inode left for a new file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "file_fixtures.h"
#include "game/hud.h"
#include "in_process_game.h"

namespace fs = std::filesystem;

namespace {

class HighScoreSave : public InProcessGame {};

const std::string kSeven("\x07\x00\x00\x00", 4);
const std::string kFifty("\x32\x00\x00\x00", 4);

}  // namespace

// The score kept on a shared path: hiscore.dat links to it, and every save
// must reach that file and leave the link a link.
TEST_F(HighScoreSave, ALinkedFileIsSavedWhereTheLinkLeads) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links;  // name in game/, link text
        bool targetExists;
    } cases[] = {
        {"an absolute link", {{"hiscore.dat", "@/shared/score.dat"}}, true},
        {"a relative link", {{"hiscore.dat", "../shared/score.dat"}}, true},
        {"a link to a link", {{"hiscore.dat", "middle"}, {"middle", "../shared/score.dat"}}, true},
        {"a link to a file not made yet", {{"hiscore.dat", "../shared/score.dat"}}, false},
    };
    for (const Case& c : cases) {
        const fs::path root = MakeTempDir("linked");
        const fs::path game = root / "game", shared = root / "shared";
        fs::create_directories(game);
        fs::create_directories(shared);
        const fs::path target = shared / "score.dat";
        if (c.targetExists) {
            WriteFile(target, kSeven);
            fs::permissions(target, fs::perms(0664));  // group-writable, as shared files are
            // As root the file can belong to someone else, and must stay theirs.
            if (geteuid() == 0) {
                ASSERT_EQ(chown(target.c_str(), 65534, 65534), 0);
            }
        }
        for (const auto& [name, text] : c.links) {
            const std::string linkText = text[0] == '@' ? root.string() + text.substr(1) : text;
            fs::create_symlink(linkText, game / name);
        }
        fs::current_path(game);
        const std::set<std::string> gameNames = NamesIn(game);

        progress.topBodyCount = 0;
        LoadHighScore();
        EXPECT_EQ(progress.topBodyCount, c.targetExists ? 7 : 0) << c.name;
        progress.topBodyCount = 50;
        SaveHighScore();
        EXPECT_EQ(fatalMessageCount, 0) << c.name;
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status("hiscore.dat"))) << c.name << ": the link was replaced";
        EXPECT_EQ(ReadFile(target), kFifty) << c.name;
        EXPECT_EQ(NamesIn(game), gameNames) << c.name;
        EXPECT_EQ(NamesIn(shared), std::set<std::string>{"score.dat"}) << c.name;
        if (c.targetExists) {
            EXPECT_EQ(fs::status(target).permissions(), fs::perms(0664)) << c.name;
            struct stat info;
            ASSERT_EQ(stat(target.c_str(), &info), 0);
            if (geteuid() == 0) {
                EXPECT_EQ(info.st_uid, 65534u) << c.name;
                EXPECT_EQ(info.st_gid, 65534u) << c.name;
            }
        }
        // The next save still goes there.
        progress.topBodyCount = 51;
        SaveHighScore();
        EXPECT_EQ(ReadFile(target), std::string("\x33\x00\x00\x00", 4)) << c.name;
        fatalMessageCount = 0;
    }
    fs::current_path(DataDir());
}

TEST_F(HighScoreSave, ALinkLoopIsReportedAndLeftAlone) {
    fs::create_symlink("loop-b", "hiscore.dat");
    fs::create_symlink("hiscore.dat", "loop-b");
    const std::set<std::string> before = NamesIn(".");
    progress.topBodyCount = 50;
    SaveHighScore();
    ASSERT_EQ(fatalMessageCount, 1);
    EXPECT_STREQ(fatalMessages[0], "FOPEN FAILED!");
    EXPECT_EQ(NamesIn("."), before);
    fs::remove("loop-b");
}

// A link planted where a save might write its new file is never followed: the
// file it points at keeps its bytes, a missing one is not made.
TEST_F(HighScoreSave, ALinkAtTheOldNewFileNameIsNeverWrittenThrough) {
    const fs::path elsewhere = MakeTempDir("victim");
    WriteFile(elsewhere / "precious", "keep me");
    for (const fs::path& pointsAt : {elsewhere / "precious", elsewhere / "not-there"}) {
        WriteFile("hiscore.dat", kSeven);
        fs::create_symlink(pointsAt, "hiscore.dat.new");
        progress.topBodyCount = 50;
        SaveHighScore();
        EXPECT_EQ(fatalMessageCount, 0) << pointsAt;
        EXPECT_EQ(ReadFile("hiscore.dat"), kFifty) << pointsAt;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("hiscore.dat"))) << pointsAt;
        EXPECT_EQ(fs::read_symlink("hiscore.dat.new"), pointsAt);
        EXPECT_EQ(ReadFile(elsewhere / "precious"), "keep me");
        EXPECT_FALSE(fs::exists(fs::symlink_status(elsewhere / "not-there")));
        fs::remove("hiscore.dat.new");
    }
}

// A named pipe in the file's place: the load must not wait for a writer, and
// the save must neither wait for a reader nor put a file in its place.
TEST_F(HighScoreSave, APipeInTheFilesPlaceIsNoScoreAndIsNotReplaced) {
    ASSERT_EQ(mkfifo("hiscore.dat", 0644), 0);
    const std::set<std::string> before = NamesIn(".");
    ChildResult r = RunInChild(
        [](std::string* why) {
            progress.topBodyCount = 9;
            LoadHighScore();
            if (progress.topBodyCount != 9) return (*why = "the pipe gave a score"), false;
            SaveHighScore();
            *why = std::to_string(fatalMessageCount) + " messages";
            return fatalMessageCount == 1 && std::string(fatalMessages[0]) == "FOPEN FAILED!";
        },
        20);
    EXPECT_TRUE(r.ok()) << r.output;
    struct stat info;
    ASSERT_EQ(lstat("hiscore.dat", &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(NamesIn("."), before);
    fs::remove("hiscore.dat");
}

// A folder whose file system has no inode left: no new file can be made
// there, but hiscore.dat itself can still be rewritten, as a plain write
// would. Only when it is missing too is the player told.
TEST_F(HighScoreSave, AFolderWithNoInodeLeftIsSavedInPlace) {
    std::string whyNot;
    if (!CanMountPrivateTmpfs(&whyNot)) GTEST_SKIP() << "cannot mount a private tmpfs: " << whyNot;
    for (bool hasFile : {true, false}) {
        const fs::path dir = MakeTempDir("no-inodes");
        ChildResult r = RunInChild([&](std::string* why) {
            if (!MountPrivateTmpfs(dir, "size=64k,nr_inodes=64", why)) return false;
            if (hasFile) WriteFile(dir / "hiscore.dat", kSeven);
            if (!UseUpInodes(dir, why)) return false;
            if (chdir(dir.c_str()) != 0) return (*why = "cannot enter the folder"), false;
            progress.topBodyCount = 50;
            SaveHighScore();
            const std::string now = hasFile ? ReadFile("hiscore.dat") : "";
            *why = std::to_string(fatalMessageCount) + " messages, file holds " + std::to_string(now.size()) + " bytes";
            if (!hasFile) return fatalMessageCount == 1 && std::string(fatalMessages[0]) == "FOPEN FAILED!";
            return fatalMessageCount == 0 && now == kFifty;
        });
        EXPECT_TRUE(r.ok()) << (hasFile ? "with" : "without") << " hiscore.dat: " << r.output;
        EXPECT_TRUE(fs::is_empty(dir)) << "the tmpfs outlived its test";
    }
}
