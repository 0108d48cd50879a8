/*
 * Checks the score line, the raising of the top score and the loading and saving of hiscore.dat,
 * all inside the test process. Tests set the shared progress fields, call one HUD or score
 * function and read back progress, textBuffer, the sound counters or the file. The save tests rely
 * on a new file, hiscore.dat.new, being written first and then put in place of the old one. Each
 * failure test blocks a different step of that path and expects one reported message and an
 * untouched old entry. File names are relative, so the current folder matters.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "audio/sound_catalogue.h"
#include "game/hud.h"
#include "game1_fixture.h"
#include "graphics/font.h"

namespace fs = std::filesystem;

namespace {

class HudTest : public InProcessGame {};

}  // namespace

TEST_F(HudTest, ScoreLineHasFiveDigitsAndThreeSpaces) {
    // Five digits is a minimum, not a limit: 123456 prints in full. The minus sign is not counted
    // among them, so -1 gives -00001.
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
    // The id is used as an index into soundStarts below, so a negative one has to end the test
    // here.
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

    // The top score follows the count up to 11, but topScoreSoundPlayed is already set, so the
    // sound is not started again.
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
    // The cap has to come before the comparison; otherwise the top score would take over 123456.
    DrawHud();
    EXPECT_EQ(progress.bodyCount, 99999);
    EXPECT_EQ(progress.topBodyCount, 99999);
    // A larger stored best is kept as it is.
    progress.topBodyCount = 200000;
    DrawHud();
    EXPECT_EQ(progress.topBodyCount, 200000);
}

// Bytes that are absent count as zero and a fifth byte is ignored. The explicit lengths keep zero
// bytes in the strings, as in 9f 86 01 00, which is 0x1869F = 99999.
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
    // Having no file at all is an ordinary start: the score is 0 and no message is raised.
    fs::remove("hiscore.dat");
    progress.topBodyCount = 0;
    LoadHighScore();
    EXPECT_EQ(progress.topBodyCount, 0);
    EXPECT_EQ(fatalMessageCount, 0);
}

TEST_F(HudTest, SaveReplacesTheFileWithFourLittleEndianBytes) {
    // The old contents are longer than the new, so any bytes left over from them would show in the
    // comparison.
    WriteFile("hiscore.dat", "old contents, longer than four bytes");
    progress.topBodyCount = 0x01020304;
    SaveHighScore();
    EXPECT_EQ(ReadFile("hiscore.dat"), std::string("\x04\x03\x02\x01", 4));
    EXPECT_FALSE(fs::exists("hiscore.dat.new"));
    EXPECT_EQ(fatalMessageCount, 0);

    progress.topBodyCount = -2;
    SaveHighScore();
    EXPECT_EQ(ReadFile("hiscore.dat"), std::string("\xfe\xff\xff\xff", 4));
    // The score is cleared first, so that -2 can only have come from the file.
    progress.topBodyCount = 0;
    LoadHighScore();
    EXPECT_EQ(progress.topBodyCount, -2);
}

TEST_F(HudTest, SaveThatCannotMakeItsFileReportsAndKeepsTheOldBest) {
    WriteFile("hiscore.dat", std::string("\x07\x00\x00\x00", 4));
    // A folder under this name makes opening the new file fail, before anything is written.
    fs::create_directory("hiscore.dat.new");  // nothing can be written in its place
    progress.topBodyCount = 50;
    SaveHighScore();
    ASSERT_EQ(fatalMessageCount, 1);
    EXPECT_STREQ(fatalMessages[0], "FOPEN FAILED!");
    EXPECT_EQ(quitRequested, 1);
    EXPECT_EQ(ReadFile("hiscore.dat"), std::string("\x07\x00\x00\x00", 4));
}

TEST_F(HudTest, SaveIntoAnUnwritableFolderReports) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    fs::path dir = MakeTempDir("readonly");
    WriteFile(dir / "hiscore.dat", std::string("\x07\x00\x00\x00", 4));
    // Mode 0555 still lets the folder be entered and read, but no file can be created in it.
    chmod(dir.c_str(), 0555);
    fs::current_path(dir);
    progress.topBodyCount = 50;
    SaveHighScore();
    // The current folder belongs to the whole process, and a failed ASSERT leaves the test at
    // once, so folder and mode are put back before the checks. The write permission is also needed
    // to remove the folder at exit.
    fs::current_path(DataDir());
    chmod(dir.c_str(), 0755);
    ASSERT_EQ(fatalMessageCount, 1);
    EXPECT_STREQ(fatalMessages[0], "FOPEN FAILED!");
    EXPECT_EQ(ReadFile(dir / "hiscore.dat"), std::string("\x07\x00\x00\x00", 4));
}

TEST_F(HudTest, SaveCutShortByAFullDiskKeepsTheOldBest) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    WriteFile("hiscore.dat", std::string("\x07\x00\x00\x00", 4));
    // Opening through the link works and only the writing fails, so this reaches a later step than
    // the folder test above.
    fs::create_symlink("/dev/full", "hiscore.dat.new");  // every write fails: disk full
    progress.topBodyCount = 50;
    SaveHighScore();
    EXPECT_EQ(ReadFile("hiscore.dat"), std::string("\x07\x00\x00\x00", 4));
    // symlink_status looks at the link itself. A plain exists would follow it to /dev/full and
    // report true even for a link left behind.
    EXPECT_FALSE(fs::exists(fs::symlink_status("hiscore.dat.new")));
    ASSERT_EQ(fatalMessageCount, 1);
    EXPECT_STREQ(fatalMessages[0], "FOPEN FAILED!");
}

TEST_F(HudTest, SaveThatCannotReplaceTheOldFileLeavesNoNewFileBehind) {
    // The inner folder keeps hiscore.dat from being empty, so it cannot simply be removed or
    // replaced. Here the new file is written in full and only the last step fails.
    fs::create_directories("hiscore.dat/inside");  // a folder in the file's place
    progress.topBodyCount = 50;
    SaveHighScore();
    EXPECT_TRUE(fs::is_directory("hiscore.dat/inside"));
    EXPECT_FALSE(fs::exists("hiscore.dat.new"));
    ASSERT_EQ(fatalMessageCount, 1);
    EXPECT_STREQ(fatalMessages[0], "FOPEN FAILED!");
    // The folder is cleared away so that it does not stay in the place where other tests expect a
    // file.
    fs::remove_all("hiscore.dat");
}
