// The start-up rule for where the data is read and the score kept, piece by
// piece in this process (the installed game as a whole: install_test.cpp).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "app/data_folder.h"
#include "headless_run.h"

namespace fs = std::filesystem;

TEST(DataFolder, AnyOneDataFileMakesAFolderADataFolder) {
    struct Case {
        const char* name;
        const char* file;  // made in a fresh folder; null for none
        // The answer expected from FolderHoldsGameData.
        bool holds;
    } cases[] = {
        {"an empty folder", nullptr, false},
        {"the title picture", "gfx/gfx000.dat", true},
        {"the last sound", "sfx/sfx030.dat", true},
        {"the last song", "music/mc003.dat", true},
        {"the score alone", "hiscore.dat", false},
        {"a sound past the last", "sfx/sfx031.dat", false},
        {"a picture in the wrong folder", "sfx/gfx000.dat", false},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so a file made for an earlier one cannot decide a later one.
        const fs::path dir = MakeTempDir("holds");
        if (c.file) {
            fs::create_directories((dir / c.file).parent_path());
            // One byte that is no picture, sound or song: the name and place of the file decide,
            // not what it holds.
            WriteFile(dir / c.file, "x");
        }
        EXPECT_EQ(FolderHoldsGameData(dir.string()), c.holds) << c.name;
    }
    const fs::path withFolder = MakeTempDir("holds-folder");
    // Makes a folder under a valid picture name, so a check that the path merely exists would
    // wrongly say yes.
    fs::create_directories(withFolder / "gfx" / "gfx001.dat");
    EXPECT_FALSE(FolderHoldsGameData(withFolder.string())) << "a folder in a picture's place";
}

TEST(DataFolder, InstalledDataIsBesideTheProgramsFolder) {
    const fs::path prefix = MakeTempDir("prefix");
    fs::create_directories(prefix / "bin");
    // The three calls on the same bin folder follow the install as it grows: no share folder, an
    // empty one, then one data file. Only the last gives a path, so the order of these steps
    // matters.
    EXPECT_EQ(InstalledDataFolder((prefix / "bin").string()), "") << "no share folder";
    fs::create_directories(prefix / "share" / "lopstrike" / "music");
    EXPECT_EQ(InstalledDataFolder((prefix / "bin").string()), "") << "a share folder without data";
    WriteFile(prefix / "share" / "lopstrike" / "music" / "mc000.dat", "MThd");
    // Compared as text, so the result must be the plain path beside bin, without a "bin/.." in it.
    EXPECT_EQ(InstalledDataFolder((prefix / "bin").string()), (prefix / "share" / "lopstrike").string());
    EXPECT_EQ(InstalledDataFolder(""), "") << "a program that cannot tell where it is";
    // The build's own program has its data in a folder of its own, not beside it.
    EXPECT_EQ(InstalledDataFolder(fs::path(LOPSTRIKE_BIN).parent_path().string()), "");
}

TEST(DataFolder, ScoreFolderFollowsTheDataHomeThenTheHomeFolder) {
    struct Case {
        const char* name;
        // Null stands for a variable that is not set and "" for one set to nothing; both fall back
        // to home.
        const char* xdg;
        const char* home;
        // Empty when neither variable gives an absolute path. With "data" and "/h" the relative
        // data home is passed over and the result is /h/.local/share/lopstrike; with null and "h"
        // nothing is left.
        const char* folder;
    } cases[] = {
        {"data home set", "/d/data", "/h", "/d/data/lopstrike"},
        {"data home with a trailing slash", "/d/data/", "/h", "/d/data/lopstrike"},
        {"data home relative: ignored", "data", "/h", "/h/.local/share/lopstrike"},
        {"data home empty: ignored", "", "/h", "/h/.local/share/lopstrike"},
        {"no data home", nullptr, "/h", "/h/.local/share/lopstrike"},
        {"home relative", nullptr, "h", ""},
        {"neither", nullptr, nullptr, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ScoreFolder(c.xdg, c.home), c.folder) << c.name;
}

TEST(DataFolder, MakeScoreFolderMakesEveryMissingFolderPrivate) {
    const fs::path root = MakeTempDir("score-folder");
    const fs::path folder = root / "home" / ".local" / "share" / "lopstrike";
    ASSERT_TRUE(MakeScoreFolder(folder.string()));
    // Climbs from lopstrike through share and .local to home and stops before root, which the test
    // made itself. All four were missing, so each must have been made with mode 0700, not just the
    // innermost.
    for (fs::path p = folder; p != root; p = p.parent_path()) {
        struct stat info;
        ASSERT_EQ(stat(p.c_str(), &info), 0) << p;
        EXPECT_EQ(info.st_mode & 0777, 0700u) << p;
    }
    // A folder that is already there keeps its mode.
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    EXPECT_TRUE(MakeScoreFolder(folder.string()));
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all,
              fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    // A file in the way cannot become a folder.
    WriteFile(root / "file", "x");
    // Both places are tried: a file where a parent folder should be, then a file where the score
    // folder itself should be. The second shows that a path that exists is not enough.
    EXPECT_FALSE(MakeScoreFolder((root / "file" / "lopstrike").string()));
    EXPECT_FALSE(MakeScoreFolder((root / "file").string()));
}
