// `make install` into a prefix of the test's own: every file in its place,
// the desktop files valid, and `make uninstall` taking back exactly those.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "headless_run.h"
#include "install_fixture.h"
#include "png_fixture.h"

namespace fs = std::filesystem;

namespace {

// Installs the game into a temporary prefix through the shared fixture and compares the resulting
// files with a list worked out from the source data. The desktop entry and the metadata go through
// the outside validators, and then single fields are pulled from the text to see that they name
// the same application. The uninstall tests add files of their own, inside and outside the prefix,
// before they run the removal. The installed-files list connects the two halves: installing writes
// it, and uninstalling goes by it.
std::string Between(const std::string& text, const std::string& open, const std::string& close) {
    const size_t a = text.find(open);
    if (a == std::string::npos) return "";
    const size_t b = text.find(close, a + open.size());
    return b == std::string::npos ? "" : text.substr(a + open.size(), b - a - open.size());
}

}  // namespace

TEST(Install, PutsTheGameItsDataAndItsDesktopFilesUnderThePrefix) {
    const fs::path prefix = Install("install-layout");
    // Grows below with icons and data files and is then compared as a whole, so a file too many
    // fails as surely as one missing.
    std::set<std::string> expected = {"bin/lopstrike", "share/lopstrike/installed-files",
                                      "share/applications/" + kAppId + ".desktop",
                                      "share/metainfo/" + kAppId + ".metainfo.xml",
                                      "share/man/man6/lopstrike.6"};
    for (int size : {64, 128, 256}) {
        const std::string dir = std::to_string(size) + "x" + std::to_string(size);
        expected.insert("share/icons/hicolor/" + dir + "/apps/" + kAppId + ".png");
        PngPicture icon = ReadStoredPng(prefix / "share/icons/hicolor" / dir / "apps" / (kAppId + ".png"));
        EXPECT_EQ(icon.error, "") << dir;
        EXPECT_EQ(icon.width, size);
        EXPECT_EQ(icon.height, size);
    }
    int dataFiles = 0;
    for (const char* sub : {"gfx", "sfx", "music"})
        for (const auto& e : fs::directory_iterator(fs::path(LOPSTRIKE_DATA) / sub)) {
            const fs::path rel = fs::path("share/lopstrike") / sub / e.path().filename();
            expected.insert(rel.string());
            EXPECT_EQ(ReadFile(prefix / rel), ReadFile(e.path())) << rel;
            ++dataFiles;
        }
    // Guards against a data folder that has lost files, which the loop alone would not notice
    // because it takes its expectations from that same folder. Adding or removing a sound, picture
    // or song means changing this sum, now 38.
    EXPECT_EQ(dataFiles, 3 + 31 + 4);
    EXPECT_EQ(FilesBelow(prefix), expected);
    EXPECT_TRUE((fs::status(prefix / "bin/lopstrike").permissions() & fs::perms::owner_exec) != fs::perms::none);
    EXPECT_EQ(ReadFile(prefix / "bin/lopstrike"), ReadFile(LOPSTRIKE_BIN));

    // The list that uninstalling goes by names every file but itself.
    std::set<std::string> listed;
    for (const std::string& line : Lines(ReadFile(prefix / "share/lopstrike/installed-files"))) listed.insert(line);
    // The list does not name itself, so it leaves the expected set only after the comparison with
    // the files on disk.
    expected.erase("share/lopstrike/installed-files");
    EXPECT_EQ(listed, expected);
}

TEST(Install, DesktopEntryAndMetadataPassTheValidatorsAndNameEachOther) {
    const fs::path prefix = Install("install-desktop");
    const fs::path desktop = prefix / "share/applications" / (kAppId + ".desktop");
    const fs::path metainfo = prefix / "share/metainfo" / (kAppId + ".metainfo.xml");
    // Kept next to the prefix, because validate-tree examines everything below the prefix and the
    // layout there should stay as installed.
    const fs::path log = prefix.parent_path() / "validate.log";
    EXPECT_EQ(Shell("desktop-file-validate " + Quote(desktop) + " >" + Quote(log) + " 2>&1"), 0) << ReadFile(log);
    EXPECT_EQ(ReadFile(log), "") << "no warnings or hints either";
    // The metadata as installed: also finds the desktop entry it launches.
    EXPECT_EQ(Shell("appstreamcli validate-tree --no-net --strict " + Quote(prefix) + " >" + Quote(log) + " 2>&1"), 0)
        << ReadFile(log);

    auto entry = DesktopEntry(desktop);
    EXPECT_EQ(entry["Name"], "Lopstrike");
    EXPECT_EQ(entry["Exec"], "lopstrike") << "the program installed in bin";
    EXPECT_EQ(entry["Icon"], kAppId) << "the installed icons' name";
    const std::string xml = ReadFile(metainfo);
    EXPECT_EQ(Between(xml, "<id>", "</id>"), kAppId);
    EXPECT_EQ(Between(xml, "<name>", "</name>"), "Lopstrike");
    EXPECT_EQ(Between(xml, "<launchable type=\"desktop-id\">", "</launchable>"), kAppId + ".desktop");
    EXPECT_EQ(Between(xml, "<binary>", "</binary>"), "lopstrike");
}

TEST(Install, UninstallRemovesWhatWasInstalledAndNothingElse) {
    const fs::path prefix = Install("uninstall");
    // Someone else's file beside ours, and a player's score elsewhere.
    WriteFile(prefix / "share/applications/other.desktop", "[Desktop Entry]\n");
    // Lies beside the prefix, not below it, so FilesBelow(prefix) does not see it and it is
    // checked separately.
    const fs::path score = prefix.parent_path() / "home/.local/share/lopstrike/hiscore.dat";
    fs::create_directories(score.parent_path());
    WriteFile(score, Score(4));

    std::string output;
    ASSERT_EQ(Uninstall(prefix, &output), 0) << output;
    EXPECT_EQ(FilesBelow(prefix), std::set<std::string>{"share/applications/other.desktop"});
    // Checked apart from the file set, because FilesBelow does not report empty folders and a
    // leftover one would go unnoticed.
    EXPECT_FALSE(fs::exists(prefix / "share/lopstrike"));
    EXPECT_EQ(ReadFile(score), Score(4));

    // A second time there is nothing left to do, and it says so.
    ASSERT_EQ(Uninstall(prefix, &output), 0) << output;
    EXPECT_NE(output.find("Nothing to uninstall"), std::string::npos) << output;
}

TEST(Install, UninstallRemovesNothingOutsideThePrefixWhateverTheListSays) {
    const fs::path prefix = Install("uninstall-list");
    const fs::path root = prefix.parent_path();
    WriteFile(root / "outside.txt", "keep");
    // Appending keeps the real entries in front. The first three added lines reach the same
    // outside.txt by a parent step, an absolute path and a detour through share, and the last
    // names a folder instead of a file. The temporary stream closes at the end of the statement,
    // so the lines are on disk before Uninstall reads them.
    std::ofstream(prefix / "share/lopstrike/installed-files", std::ios::app)
        << "../outside.txt\n" << (root / "outside.txt").string() << "\nshare/../../outside.txt\nshare\n";
    std::string output;
    // Refused entries do not make the run fail; it still ends with 0.
    ASSERT_EQ(Uninstall(prefix, &output), 0) << output;
    EXPECT_EQ(ReadFile(root / "outside.txt"), "keep");
    EXPECT_TRUE(fs::is_directory(prefix / "share")) << "a folder on the list stays";
    // The genuine entries are still removed, so the bad lines neither stop the run nor cause
    // others to be skipped.
    EXPECT_TRUE(FilesBelow(prefix).empty());
    EXPECT_NE(output.find("Not removing ../outside.txt"), std::string::npos) << output;
}
