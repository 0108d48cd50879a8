// The Debian package as a player gets it: `make deb` builds it from the
// source archive and lintian finds no error or warning in it. It is
// installed with dpkg into a root of the test's own, with that root's own
// package database: the machine's packages stay untouched, nothing needs a
// chroot or a second system, and the game runs on the machine's libraries
// (which `make test` installed). From that root's usr/bin the game runs with
// its data from that root's usr/share, the menu's entry and icon are where a
// desktop looks, and `dpkg --purge` takes back every file, leaving the
// player's score.
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <set>
#include <string>

#include "bmp_fixture.h"
#include "headless_run.h"
#include "install_fixture.h"
#include "release/release_fixture.h"

namespace fs = std::filesystem;

namespace {

// An empty root with a dpkg database of its own.
fs::path EmptyRoot(const fs::path& root) {
    for (const char* dir : {"var/lib/dpkg/info", "var/lib/dpkg/updates", "var/lib/dpkg/triggers"})
        fs::create_directories(root / dir);
    WriteFile(root / "var/lib/dpkg/status", "");
    WriteFile(root / "var/lib/dpkg/available", "");
    return root;
}

// What the package holds, below usr/.
std::set<std::string> PackageFiles() {
    std::set<std::string> files = {"bin/lopstrike",
                                   "share/applications/" + kAppId + ".desktop",
                                   "share/metainfo/" + kAppId + ".metainfo.xml",
                                   "share/man/man6/lopstrike.6.gz",
                                   "share/doc/lopstrike/copyright",
                                   "share/doc/lopstrike/changelog.gz",
                                   "share/doc/lopstrike/CHANGELOG.md",
                                   "share/lintian/overrides/lopstrike"};
    for (int size : {64, 128, 256}) {
        const std::string dir = std::to_string(size) + "x" + std::to_string(size);
        files.insert("share/icons/hicolor/" + dir + "/apps/" + kAppId + ".png");
    }
    for (const char* sub : {"gfx", "sfx", "music"})
        for (const auto& e : fs::directory_iterator(fs::path(LOPSTRIKE_DATA) / sub))
            files.insert((fs::path("share/lopstrike") / sub / e.path().filename()).string());
    return files;
}

// The installed game from its usr/bin, started in `dir`.
ChildResult RunInstalled(const fs::path& root, const fs::path& dir, const std::vector<std::string>& args,
                           const EnvChanges& env = {}) {
    ChildSpec run;
    run.program = root / "usr/bin/lopstrike";
    run.args = args;
    run.dir = dir;
    run.env = env;
    return RunGameChild(run);
}

}  // namespace

TEST(Package, BuildsCleanInstallsRunsAndPurgesWithoutATrace) {
    if (!InAClone()) GTEST_SKIP() << "make deb builds from the last commit of a git clone";
    const fs::path work = MakeTempDir("package");
    const fs::path log = work / "deb.log";
    ASSERT_EQ(Make(kSource, "deb DIST=" + Quote(work / "dist") + " JOBS=" + std::to_string(Jobs()), log), 0)
        << ReadFile(log);
    const fs::path archFile = work / "arch.txt";
    ASSERT_EQ(Shell("dpkg --print-architecture >" + Quote(archFile)), 0);
    const fs::path deb = work / "dist" / ("lopstrike_" + Release() + "_" + Lines(ReadFile(archFile)).at(0) + ".deb");
    ASSERT_TRUE(fs::exists(deb)) << ReadFile(log);

    const fs::path lintianLog = work / "lintian.txt";
    EXPECT_EQ(Shell("lintian --fail-on error,warning " + Quote(deb) + " >" + Quote(lintianLog) + " 2>&1"), 0)
        << ReadFile(lintianLog);
    for (const std::string& line : Lines(ReadFile(lintianLog)))
        EXPECT_TRUE(line.rfind("E: ", 0) != 0 && line.rfind("W: ", 0) != 0) << line;

    const fs::path root = EmptyRoot(work / "root");
    // --force-depends: this root holds none of the libraries and the
    // soundfont the package depends on; the machine's own serve.
    const std::string dpkg = "dpkg --root=" + Quote(root) + " --log=" + Quote(work / "dpkg.log") + " ";
    const fs::path dpkgLog = work / "dpkg.txt";
    ASSERT_EQ(Shell(dpkg + "--force-depends -i " + Quote(deb) + " >" + Quote(dpkgLog) + " 2>&1"), 0)
        << ReadFile(dpkgLog);
    const fs::path usr = root / "usr";
    EXPECT_EQ(FilesBelow(usr), PackageFiles());
    for (const char* sub : {"gfx", "sfx", "music"})
        for (const auto& e : fs::directory_iterator(fs::path(LOPSTRIKE_DATA) / sub))
            EXPECT_EQ(ReadFile(usr / "share/lopstrike" / sub / e.path().filename()), ReadFile(e.path()))
                << sub << "/" << e.path().filename().string() << " differs from the build's";

    // The menu: the entry among the applications, its icon in the hicolor
    // theme at every size, its program in bin.
    const fs::path desktop = usr / "share/applications" / (kAppId + ".desktop");
    EXPECT_EQ(Shell("desktop-file-validate " + Quote(desktop) + " >" + Quote(dpkgLog) + " 2>&1"), 0)
        << ReadFile(dpkgLog);
    auto entry = DesktopEntry(desktop);
    for (const char* size : {"64x64", "128x128", "256x256"})
        EXPECT_TRUE(fs::exists(usr / "share/icons/hicolor" / size / "apps" / (entry["Icon"] + ".png"))) << size;
    ASSERT_FALSE(entry["Exec"].empty());
    EXPECT_EQ(access((usr / "bin" / entry["Exec"]).c_str(), X_OK), 0) << entry["Exec"];

    // Built from the archive, which has no git: the release alone.
    ChildResult version = RunInstalled(root, work, {"--version"});
    EXPECT_EQ(version.exitCode, 0) << version.output;
    EXPECT_EQ(version.output, "lopstrike " + Release() + "\n");

    // A headless run in the installed data folder: the title frame is the
    // build's own.
    const fs::path shot = work / "title.bmp", reference = work / "reference.bmp";
    WriteFile(work / "headless.txt", "frames 2\nat 1 shot " + shot.string() + "\nat 1 dump\n");
    ChildResult headless = RunInstalled(root, usr / "share/lopstrike",
                                          {"--headless", "--script", (work / "headless.txt").string(), "--dump",
                                           (work / "headless.jsonl").string()});
    ASSERT_EQ(headless.exitCode, 0) << headless.output;
    EXPECT_EQ(nlohmann::json::parse(Lines(ReadFile(work / "headless.jsonl")).at(0))["fatalMessages"].size(), 0u);
    ChildResult ref = RunHeadless("frames 1\nat 1 shot " + reference.string() + "\n");
    ASSERT_EQ(ref.exitCode, 0) << ref.output;
    EXPECT_TRUE(ReadBmp(shot).pixels == ReadBmp(reference).pixels) << "the installed game's title frame differs";

    // Started elsewhere, as from the menu (SDL's dummy drivers in place of a
    // display): it finds its data from usr/bin and keeps the score in the home.
    const fs::path home = work / "home", start = work / "start";
    fs::create_directories(home);
    fs::create_directories(start);
    WriteFile(start / "game.txt", "step 1500\nframes 700\nat 2 buttons L\nat 3 buttons -\n");
    ChildResult game = RunInstalled(root, start, {"--replay", "game.txt", "--dump", (work / "game.jsonl").string()},
                                      {{"HOME", home.string()},
                                       {"XDG_DATA_HOME", (home / ".local/share").string()},
                                       {"SDL_VIDEODRIVER", "dummy"},
                                       {"SDL_AUDIODRIVER", "dummy"}});
    ASSERT_EQ(game.exitCode, 0) << game.output;
    const auto closing = nlohmann::json::parse(Lines(ReadFile(work / "game.jsonl")).back());
    EXPECT_EQ(closing["fatalMessages"].size(), 0u) << game.output;
    EXPECT_EQ(closing["progress"]["state"], 0) << "the game should be over and back at the title";
    const std::set<std::string> score = FilesBelow(home);
    ASSERT_EQ(score.size(), 1u) << "the score, and only the score, in the home";
    EXPECT_EQ(fs::path(*score.begin()).filename(), "hiscore.dat");
    const std::string scoreBytes = ReadFile(home / *score.begin());
    EXPECT_EQ(FilesBelow(start), std::set<std::string>{"game.txt"});

    ASSERT_EQ(Shell(dpkg + "--purge lopstrike >" + Quote(dpkgLog) + " 2>&1"), 0) << ReadFile(dpkgLog);
    std::set<std::string> left;
    for (const std::string& file : FilesBelow(root))
        if (file.rfind("var/lib/dpkg/", 0) != 0) left.insert(file);
    EXPECT_EQ(left, std::set<std::string>{});
    EXPECT_FALSE(fs::exists(usr)) << "the folders the package made go with it";
    EXPECT_EQ(FilesBelow(home), score);
    EXPECT_EQ(ReadFile(home / *score.begin()), scoreBytes);
}
