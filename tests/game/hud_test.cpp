#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "audio/sound_catalogue.h"
#include "file_fixtures.h"
#include "game/hud.h"
#include "graphics/font.h"
#include "in_process_game.h"

namespace fs = std::filesystem;

namespace {

class HudTest : public InProcessGame {};

}  // namespace

TEST_F(HudTest, ScoreLineHasFiveDigitsAndThreeSpaces) {
    struct Case {
        int32_t top, body;
        const char* text;
    } cases[] = {
        {12, 7, "TOP BODYCOUNT 00012   BODYCOUNT 00007"},
        {99999, 99999, "TOP BODYCOUNT 99999   BODYCOUNT 99999"},
        {123456, 3, "TOP BODYCOUNT 123456   BODYCOUNT 00003"},
        {-1, 0, "TOP BODYCOUNT -00001   BODYCOUNT 00000"},
    };
    for (const Case& c : cases) {
        progress.topBodyCount = c.top;
        progress.bodyCount = c.body;
        int32_t length = PrintScoreLine();
        EXPECT_STREQ(textBuffer, c.text);
        EXPECT_EQ(length, static_cast<int32_t>(std::string(c.text).size()));
    }
}

TEST_F(HudTest, OnlyAStrictlyGreaterCountRaisesTheTopScoreAndTheSoundPlaysOnce) {
    ASSERT_GE(newTopScoreSound, 0);
    progress.topBodyCount = 5;
    progress.bodyCount = 5;
    DrawHud();
    EXPECT_EQ(progress.topBodyCount, 5);
    EXPECT_EQ(progress.topScoreSoundPlayed, 0);
    EXPECT_EQ(soundStarts[newTopScoreSound], 0u);

    progress.bodyCount = 6;
    DrawHud();
    EXPECT_EQ(progress.topBodyCount, 6);
    EXPECT_EQ(progress.topScoreSoundPlayed, 1);
    EXPECT_EQ(soundStarts[newTopScoreSound], 1u);

    for (int32_t more = 7; more < 12; ++more) {
        progress.bodyCount = more;
        DrawHud();
    }
    EXPECT_EQ(progress.topBodyCount, 11);
    EXPECT_EQ(soundStarts[newTopScoreSound], 1u);
}

TEST_F(HudTest, BodyCountIsCappedAt99999AndTheTopScoreWithIt) {
    progress.topBodyCount = 40;
    progress.bodyCount = 123456;
    DrawHud();
    EXPECT_EQ(progress.bodyCount, 99999);
    EXPECT_EQ(progress.topBodyCount, 99999);
    // A larger stored best is kept as it is.
    progress.topBodyCount = 200000;
    DrawHud();
    EXPECT_EQ(progress.topBodyCount, 200000);
}

TEST_F(HudTest, HighScoreFileOfZeroToFourBytesFillsLowOrderBytesFirst) {
    struct Case {
        std::string bytes;
        int32_t score;
    } cases[] = {
        {"", 0},
        {"\x01", 1},
        {std::string("\x01\x02", 2), 0x0201},
        {std::string("\x01\x02\x03", 3), 0x030201},
        {std::string("\x01\x02\x03\x04", 4), 0x04030201},
        {std::string("\x01\x02\x03\x04\x05", 5), 0x04030201},
        {std::string("\xff\xff\xff\xff", 4), -1},
        {std::string("\x9f\x86\x01\x00", 4), 99999},
    };
    for (const Case& c : cases) {
        WriteFile("hiscore.dat", c.bytes);
        progress.topBodyCount = 0;
        LoadHighScore();
        EXPECT_EQ(progress.topBodyCount, c.score) << c.bytes.size() << " bytes";
    }
    fs::remove("hiscore.dat");
    progress.topBodyCount = 0;
    LoadHighScore();
    EXPECT_EQ(progress.topBodyCount, 0);
    EXPECT_EQ(fatalMessageCount, 0);
}

TEST_F(HudTest, SaveReplacesTheFileWithFourLittleEndianBytes) {
    // A lower best, and more: the save keeps the larger best.
    WriteFile("hiscore.dat", std::string("\x05\x00\x00\x00 and old contents after it", 30));
    const std::set<std::string> before = NamesIn(".");
    progress.topBodyCount = 0x01020304;
    SaveHighScore();
    EXPECT_EQ(ReadFile("hiscore.dat"), std::string("\x04\x03\x02\x01", 4));
    EXPECT_EQ(NamesIn("."), before) << "nothing may be left beside the file";
    EXPECT_EQ(fatalMessageCount, 0);

    WriteFile("hiscore.dat", std::string("\x00\x00\x00\x80", 4));  // the lowest best there is
    progress.topBodyCount = -2;
    SaveHighScore();
    EXPECT_EQ(ReadFile("hiscore.dat"), std::string("\xfe\xff\xff\xff", 4));
    progress.topBodyCount = 0;
    LoadHighScore();
    EXPECT_EQ(progress.topBodyCount, -2);
}

TEST_F(HudTest, LeftoversOfEarlierSavesDoNotBlockTheNextOne) {
    WriteFile("hiscore.dat", std::string("\x07\x00\x00\x00", 4));
    // What killed saves may have left: the old fixed name, even as a folder,
    // and a file of the kind the save makes now.
    fs::create_directory("hiscore.dat.new");
    WriteFile("hiscore.dat.new-00000000", "\x01");
    progress.topBodyCount = 50;
    SaveHighScore();
    EXPECT_EQ(fatalMessageCount, 0);
    EXPECT_EQ(ReadFile("hiscore.dat"), std::string("\x32\x00\x00\x00", 4));
    EXPECT_TRUE(fs::is_directory("hiscore.dat.new"));
    EXPECT_EQ(ReadFile("hiscore.dat.new-00000000"), "\x01");
    fs::remove("hiscore.dat.new-00000000");
}

// A folder the game may not write in (or not replace files in), as a user
// without rights on it (as root the save runs as "nobody", since root ignores
// permission bits). Where the file itself can be written it is saved in
// place, as a plain write would; only where it cannot is the player told.
TEST_F(HudTest, SaveIntoAnUnwritableFolderWritesInPlaceOrReports) {
    struct Case {
        const char* name;
        bool hasFile;
        fs::perms fileMode;
        bool saved;
        mode_t folderMode = 0555;
    } cases[] = {
        {"a file anyone may write", true, fs::perms(0666), true},
        {"a read-only file", true, fs::perms(0444), false},
        {"no file yet", false, fs::perms(0), false},
        // Shared and sticky: a new file can be made, but not renamed over
        // the file of another user, which may still be written.
        {"another user's file in a sticky folder", true, fs::perms(0666), true, 01777},
    };
    const std::string stored("\x07\x00\x00\x00", 4);
    for (const Case& c : cases) {
        OpenTempDir open("readonly");
        const fs::path dir = open.path / "game";
        fs::create_directory(dir);
        if (c.hasFile) {
            WriteFile(dir / "hiscore.dat", stored);
            fs::permissions(dir / "hiscore.dat", c.fileMode);
        }
        chmod(dir.c_str(), c.folderMode);
        progress.topBodyCount = 50;
        ChildResult r = RunInChild([&](std::string* why) {
            if (!BecomeUnprivileged(why)) return false;
            if (chdir(dir.c_str()) != 0) return (*why = "cannot enter the folder"), false;
            SaveHighScore();
            *why = std::to_string(fatalMessageCount) + " messages";
            return fatalMessageCount == (c.saved ? 0 : 1) &&
                   (c.saved || std::string(fatalMessages[0]) == "FOPEN FAILED!");
        });
        chmod(dir.c_str(), 0755);
        EXPECT_TRUE(r.ok()) << c.name << ": " << r.output;
        const std::set<std::string> expected = c.hasFile ? std::set<std::string>{"hiscore.dat"} : std::set<std::string>{};
        EXPECT_EQ(NamesIn(dir), expected) << c.name;
        if (c.hasFile) {
            EXPECT_EQ(ReadFile(dir / "hiscore.dat"), c.saved ? std::string("\x32\x00\x00\x00", 4) : stored) << c.name;
        }
    }
}

TEST_F(HudTest, SaveCutShortByAFullDiskKeepsTheOldBest) {
    WriteFile("hiscore.dat", std::string("\x07\x00\x00\x00", 4));
    const std::set<std::string> before = NamesIn(".");
    progress.topBodyCount = 50;
    // Two bytes fit, then every write fails, as on a full disk.
    ChildResult r = RunInChild([&](std::string* why) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{2, 2};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return (*why = "setrlimit"), false;
        SaveHighScore();
        *why = std::to_string(fatalMessageCount) + " messages";
        return fatalMessageCount == 1 && std::string(fatalMessages[0]) == "FOPEN FAILED!";
    });
    EXPECT_TRUE(r.ok()) << r.output;
    EXPECT_EQ(ReadFile("hiscore.dat"), std::string("\x07\x00\x00\x00", 4));
    EXPECT_EQ(NamesIn("."), before) << "the cut-short file must be removed";
}

TEST_F(HudTest, SaveThatCannotReplaceTheOldFileLeavesNoNewFileBehind) {
    fs::create_directories("hiscore.dat/inside");  // a folder in the file's place
    const std::set<std::string> before = NamesIn(".");
    progress.topBodyCount = 50;
    SaveHighScore();
    EXPECT_TRUE(fs::is_directory("hiscore.dat/inside"));
    EXPECT_EQ(NamesIn("."), before);
    EXPECT_EQ(NamesIn("hiscore.dat"), std::set<std::string>{"inside"});
    ASSERT_EQ(fatalMessageCount, 1);
    EXPECT_STREQ(fatalMessages[0], "FOPEN FAILED!");
    fs::remove_all("hiscore.dat");
}
