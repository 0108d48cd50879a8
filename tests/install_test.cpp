// `make install` and `make uninstall` into a prefix of the test's own, and the
// installed game started outside any data folder: it must read the data
// installed beside it and keep the score in the player's data home.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bmp_fixture.h"
#include "headless_run.h"
#include "png_fixture.h"

namespace fs = std::filesystem;

namespace {

// Installs the build into a temporary prefix, runs the installed program from folders the tests
// choose, and checks what is left on disk. Every test begins with Install, whose prefix sits in a
// parent folder of its own; logs and made-up homes go in that parent, so they stay out of the
// installed tree. RunInstalled turns an Env and a script into one shell command and gathers the
// exit code, output and dumps in a GameRun. Many checks compare a whole set from FilesBelow, so a
// stray file fails a test just as a missing one does.
const std::string kAppId = "io.github.lopstrike.Lopstrike";

// Gives the command's exit code, or 128 plus the signal number when the shell itself was killed:
// signal 9 becomes 137. Zero therefore means success and nothing else.
int Shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Single quotes keep spaces and dollar signs from the shell. The path itself must not contain a
// single quote, which would end the quoting early.
std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

// The build installed into a fresh prefix, as `make install PREFIX=...` does.
fs::path Install(const std::string& tag) {
    const fs::path prefix = MakeTempDir(tag) / "prefix";
    // The log lies beside the prefix, not in it, because the layout test compares every file below
    // the prefix.
    const fs::path log = prefix.parent_path() / "install.log";
    const std::string command = Quote(LOPSTRIKE_CMAKE) + " --install " + Quote(LOPSTRIKE_BUILD_DIR) +
                                " --prefix " + Quote(prefix) + " >" + Quote(log) + " 2>&1";
    // EXPECT and not ASSERT, since a googletest ASSERT can only be used in a function returning
    // void. The caller carries on after a failed install, and the log is in the failure message.
    EXPECT_EQ(Shell(command), 0) << ReadFile(log);
    return prefix;
}

// Returns make's exit code and replaces *output with this call's messages. The redirection
// truncates the log each time, so a second uninstall is judged by its own output alone.
int Uninstall(const fs::path& prefix, std::string* output) {
    const fs::path log = prefix.parent_path() / "uninstall.log";
    // The Makefile's own target, as a player would call it; not under this
    // test's make, whose job server it must not share.
    const std::string command = "env -u MAKEFLAGS -u MAKELEVEL -u MFLAGS make -s -C " +
                                Quote(LOPSTRIKE_SOURCE_DIR) + " uninstall PREFIX=" + Quote(prefix) + " >" +
                                Quote(log) + " 2>&1";
    const int code = Shell(command);
    *output = ReadFile(log);
    return code;
}

// Paths are relative to the root, and folders are left out, so an empty folder does not show here
// and needs a check of its own. A root that does not exist gives the same empty set as an empty
// one; without the early return the iterator would throw.
std::set<std::string> FilesBelow(const fs::path& root) {
    std::set<std::string> files;
    if (!fs::exists(root)) return files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (!e.is_directory()) files.insert(fs::relative(e.path(), root).string());
    return files;
}

// Empty lines are dropped, which matters for the dumps: the JSON parser would throw on one.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// The bytes of a score file, lowest byte first: 7 becomes 07 00 00 00 and 300 becomes 2C 01 00 00.
// The string has a length of four whatever zero bytes it holds, so comparing it with a file also
// checks the file's size.
std::string Score(int32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = char(uint32_t(value) >> (8 * i));
    return bytes;
}

// Filled by position in the tests: data home, home, further settings. The last goes into the shell
// command as it stands, so its values must already be quoted.
struct Env {
    std::string xdgDataHome;  // empty: unset
    fs::path home;
    std::string more = "";  // further NAME='value' settings
};

// What one run left behind. The dumps keep the order of the lines in the dump file, so back() is
// the last one written.
struct GameRun {
    int exitCode = -1;
    std::string output;
    std::vector<nlohmann::json> dumps;
    // Takes the first dump for that frame. When there is none the test is marked as failed but
    // goes on with -1, which matches none of the scores the tests expect.
    int32_t TopScoreAt(int frame) const {
        for (const auto& d : dumps)
            if (d.value("frame", -1) == frame) return d["progress"]["topBodyCount"].get<int32_t>();
        ADD_FAILURE() << "no dump for frame " << frame << "\n" << output;
        return -1;
    }
};

// The installed game started in `start` with a live window (SDL's dummy
// drivers), replaying `script`; the script and the dump are named relative to
// `start`, as a player would type them there.
GameRun RunInstalled(const fs::path& program, const fs::path& start, const Env& env, const std::string& script,
                     const std::string& extra = "") {
    // The captured output goes to a folder apart from `start`, whose contents some tests list
    // afterwards.
    const fs::path work = MakeTempDir("installed-run");
    WriteFile(start / "script.txt", script);
    // env first removes any XDG_DATA_HOME of the person running the tests, then applies the
    // settings that follow, so the one added below still takes effect. HOME is set in every run,
    // which keeps the real home folder out of it.
    std::string command = "cd " + Quote(start) + " && env -u XDG_DATA_HOME HOME=" + Quote(env.home);
    if (!env.xdgDataHome.empty()) command += " XDG_DATA_HOME='" + env.xdgDataHome + "'";
    command += " " + env.more;
    command += " SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + Quote(program) +
               " --replay script.txt --dump dump.jsonl " + extra + " >" + Quote(work / "out.txt") + " 2>&1";
    GameRun run;
    run.exitCode = Shell(command);
    run.output = ReadFile(work / "out.txt");
    for (const std::string& line : Lines(ReadFile(start / "dump.jsonl"))) run.dumps.push_back(nlohmann::json::parse(line));
    // Only what the game itself wrote may remain in `start`, since callers compare its files. It
    // also means that a later run in the same folder cannot pick up an old dump.
    fs::remove(start / "script.txt");
    fs::remove(start / "dump.jsonl");
    return run;
}

// A game the player starts and leaves alone, with frames of 1.5 s so that the
// replay needs no pacing: the wave lands, the statistics pass in 11 frames and
// the title comes back, which saves the score.
std::string IdleGame(const std::string& extra = "") {
    // 700 frames of 1.5 s make 1050 s of game time. L is held from frame 2 to frame 3, and the
    // dump at frame 2 shows the score before the game has been played. `extra` is appended as
    // whole lines and must bring its own line ends.
    return "step 1500\nframes 700\nat 2 buttons L\nat 2 dump\nat 3 buttons -\n" + extra;
}

// Splits at the first '=', so a value may contain more of them, while a group header such as
// [Desktop Entry] has none and is skipped. Groups are not kept apart: a key that occurs twice
// keeps its last value.
std::map<std::string, std::string> DesktopEntry(const fs::path& path) {
    std::map<std::string, std::string> keys;
    for (const std::string& line : Lines(ReadFile(path))) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos) keys[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return keys;
}

// Plain text search for the first `open` and the first `close` after it, with "" when either is
// absent. For "<id>x</id>" the marks are found at 0 and 5, so one character is taken from position
// 4. A tag with attributes must be given exactly as written.
std::string Between(const std::string& text, const std::string& open, const std::string& close) {
    const size_t a = text.find(open);
    if (a == std::string::npos) return "";
    const size_t b = text.find(close, a + open.size());
    return b == std::string::npos ? "" : text.substr(a + open.size(), b - a - open.size());
}

}  // namespace

TEST(Install, PutsTheGameItsDataAndItsDesktopFilesUnderThePrefix) {
    const fs::path prefix = Install("install-layout");
    std::set<std::string> expected = {"bin/lopstrike", "share/lopstrike/installed-files",
                                      "share/applications/" + kAppId + ".desktop",
                                      "share/metainfo/" + kAppId + ".metainfo.xml"};
    for (int size : {64, 128, 256}) {
        const std::string dir = std::to_string(size) + "x" + std::to_string(size);
        expected.insert("share/icons/hicolor/" + dir + "/apps/" + kAppId + ".png");
        // The picture's real size is read, so an icon put into the folder of another size is
        // caught.
        PngPicture icon = ReadStoredPng(prefix / "share/icons/hicolor" / dir / "apps" / (kAppId + ".png"));
        EXPECT_EQ(icon.error, "") << dir;
        EXPECT_EQ(icon.width, size);
        EXPECT_EQ(icon.height, size);
    }
    int dataFiles = 0;
    // The expected data files come from the source data folder, and each installed copy must match
    // its original byte for byte.
    for (const char* sub : {"gfx", "sfx", "music"})
        for (const auto& e : fs::directory_iterator(fs::path(LOPSTRIKE_DATA) / sub)) {
            const fs::path rel = fs::path("share/lopstrike") / sub / e.path().filename();
            expected.insert(rel.string());
            EXPECT_EQ(ReadFile(prefix / rel), ReadFile(e.path())) << rel;
            ++dataFiles;
        }
    // The total, 38, is fixed here because the loop above takes its expectations from the folder
    // itself: if files vanished from there, the set comparison alone would still pass.
    EXPECT_EQ(dataFiles, 3 + 31 + 4);
    EXPECT_EQ(FilesBelow(prefix), expected);
    EXPECT_TRUE((fs::status(prefix / "bin/lopstrike").permissions() & fs::perms::owner_exec) != fs::perms::none);
    EXPECT_EQ(ReadFile(prefix / "bin/lopstrike"), ReadFile(LOPSTRIKE_BIN));

    // The list that uninstalling goes by names every file but itself.
    std::set<std::string> listed;
    for (const std::string& line : Lines(ReadFile(prefix / "share/lopstrike/installed-files"))) listed.insert(line);
    expected.erase("share/lopstrike/installed-files");
    EXPECT_EQ(listed, expected);
}

TEST(Install, DesktopEntryAndMetadataPassTheValidatorsAndNameEachOther) {
    const fs::path prefix = Install("install-desktop");
    const fs::path desktop = prefix / "share/applications" / (kAppId + ".desktop");
    const fs::path metainfo = prefix / "share/metainfo" / (kAppId + ".metainfo.xml");
    const fs::path log = prefix.parent_path() / "validate.log";
    // The exit code is not enough, as a validator may succeed and still print warnings; hence the
    // check below that the log is empty.
    EXPECT_EQ(Shell("desktop-file-validate " + Quote(desktop) + " >" + Quote(log) + " 2>&1"), 0) << ReadFile(log);
    EXPECT_EQ(ReadFile(log), "") << "no warnings or hints either";
    // The metadata as installed: also finds the desktop entry it launches.
    EXPECT_EQ(Shell("appstreamcli validate-tree --no-net --strict " + Quote(prefix) + " >" + Quote(log) + " 2>&1"), 0)
        << ReadFile(log);

    // Looking up a missing key gives an empty string, so an absent entry fails its comparison and
    // does not throw.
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

TEST(Install, InstalledGameReadsItsDataAndKeepsItsScoreInTheDataHome) {
    const fs::path prefix = Install("install-run");
    const fs::path root = prefix.parent_path();
    // `home` is only named, not created, so that the end of the test can tell whether the game
    // touched it.
    const fs::path start = root / "somewhere", home = root / "home", dataHome = root / "data-home";
    fs::create_directories(start);
    fs::create_directories(dataHome / "lopstrike");
    // Eight bytes: the game reads the first four and, saving, writes four.
    WriteFile(dataHome / "lopstrike/hiscore.dat", Score(7) + std::string("\xAA\xBB\xCC\xDD", 4));
    // The picture goes to the root and not to `start`, where only the recording is expected at the
    // end.
    const std::string shot = (root / "title.bmp").string();
    GameRun run = RunInstalled(prefix / "bin/lopstrike", start, {dataHome.string(), home},
                               IdleGame("at 1 shot " + shot + "\n"), "--record recording.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.TopScoreAt(2), 7) << "the score in the data home was read";
    EXPECT_EQ(run.dumps.back()["progress"]["state"], 0) << "the game should be over and back at the title";
    EXPECT_EQ(run.dumps.back()["fatalMessages"].size(), 0u) << run.output;
    // Exactly four bytes: the old tail AA BB CC DD must be gone, so saving has to replace the
    // contents and not just overwrite the beginning.
    EXPECT_EQ(ReadFile(dataHome / "lopstrike/hiscore.dat"), Score(7)) << "and saved there at the game's end";

    // The pictures came from the install: the title frame is the one the
    // build's data folder gives.
    const fs::path reference = root / "reference.bmp";
    // Both pictures are of frame 1, before the script presses L at frame 2, so both show the
    // title.
    HeadlessResult ref = RunHeadless("frames 1\nat 1 shot " + reference.string() + "\n");
    ASSERT_EQ(ref.exitCode, 0) << ref.output;
    const Picture expected = ReadBmp(reference), seen = ReadBmp(shot);
    // Fixes the width first; otherwise two pictures that both came out empty would count as equal.
    ASSERT_EQ(seen.width, 640);
    EXPECT_TRUE(seen.pixels == expected.pixels) << "the installed game's title frame differs";

    // Paths typed on the command line name files in the folder it started in.
    EXPECT_NE(ReadFile(start / "recording.txt").find("frames 700"), std::string::npos);
    // RunInstalled has already removed the script and the dump, so a score or any other file
    // dropped here would show.
    EXPECT_EQ(FilesBelow(start), std::set<std::string>{"recording.txt"});
    EXPECT_FALSE(fs::exists(home / ".local")) << "the data home was given; the home folder stays untouched";
    EXPECT_FALSE(fs::exists(prefix / "share/lopstrike/hiscore.dat"));
}

TEST(Install, WithoutADataHomeTheScoreIsSavedInAPrivateFolderUnderHome) {
    const fs::path prefix = Install("install-home");
    const fs::path root = prefix.parent_path();
    const fs::path start = root / "start", home = root / "home";
    fs::create_directories(start);
    // The home exists but holds no .local, so the game has to make all three folders checked
    // below.
    fs::create_directories(home);
    GameRun run = RunInstalled(prefix / "bin/lopstrike", start, {"", home}, IdleGame());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.TopScoreAt(2), 0);
    EXPECT_EQ(run.dumps.back()["fatalMessages"].size(), 0u) << run.output;
    // With no earlier score the game starts from 0, and the file still has to be written: four
    // zero bytes.
    EXPECT_EQ(ReadFile(home / ".local/share/lopstrike/hiscore.dat"), Score(0));
    for (const char* made : {".local", ".local/share", ".local/share/lopstrike"}) {
        struct stat info;
        ASSERT_EQ(stat((home / made).c_str(), &info), 0) << made;
        // The mask strips the file type and leaves the permission bits, which must be exactly
        // 0700: nothing for group or others.
        EXPECT_EQ(info.st_mode & 0777, 0700u) << made;
    }
    EXPECT_TRUE(FilesBelow(start).empty());
}

TEST(Install, WhereTheInstalledGameLooksForTheScore) {
    const fs::path prefix = Install("install-where");
    const fs::path root = prefix.parent_path(), program = prefix / "bin/lopstrike";
    const fs::path share = prefix / "share/lopstrike";
    // One dump at frame 2 is enough, because the score read at the start tells which file was
    // used.
    const std::string script = "frames 3\nat 2 dump\n";
    // A separate score in every place the game might look.
    const fs::path home = root / "home", dataHome = root / "data-home";
    fs::create_directories(home / ".local/share/lopstrike");
    WriteFile(home / ".local/share/lopstrike/hiscore.dat", Score(11));
    fs::create_directories(dataHome / "lopstrike");
    WriteFile(dataHome / "lopstrike/hiscore.dat", Score(9));
    const fs::path empty = root / "empty", dataCopy = CopyOfGameData("install-where-data");
    fs::create_directories(empty);
    WriteFile(dataCopy / "hiscore.dat", Score(5));

    // Each place holds a different score, so the number names the file: 11 is under the home, 9 in
    // the data home, 5 in the data copy. A relative data home counts as none and leads to 11. The
    // installed data folder has game data too, yet must not be taken for the player's own folder,
    // so it gives 9.
    struct Case {
        const char* name;
        fs::path start;
        std::string xdg;
        int32_t score;
    } cases[] = {
        {"an empty folder, data home set", empty, dataHome.string(), 9},
        {"an empty folder, no data home", empty, "", 11},
        {"an empty folder, a relative data home", empty, "data-home", 11},
        {"a data folder: its own score, as always", dataCopy, dataHome.string(), 5},
        {"the installed data folder itself", share, dataHome.string(), 9},
    };
    for (const Case& c : cases) {
        GameRun run = RunInstalled(program, c.start, {c.xdg, home}, script);
        ASSERT_EQ(run.exitCode, 0) << c.name << "\n" << run.output;
        EXPECT_EQ(run.TopScoreAt(2), c.score) << c.name;
    }
    // Has to come before the score of 3 is written into this folder below.
    EXPECT_TRUE(FilesBelow(empty).empty());
    EXPECT_FALSE(fs::exists(share / "hiscore.dat"));

    // Headless runs keep the current folder as their data folder wherever the
    // program lies: here there is no data, and the score is the folder's own.
    WriteFile(empty / "hiscore.dat", Score(3));
    // The here-document supplies the script through standard input, so no script file is needed in
    // the folder. Its closing EOF must stand on a line of its own, which works because `script`
    // ends with a line break.
    const std::string command = "cd " + Quote(empty) + " && env HOME=" + Quote(root / "other-home") + " " +
                                Quote(program) + " --headless --script /dev/stdin --dump " +
                                Quote(root / "headless.jsonl") + " <<'EOF'\n" + script + "EOF\n";
    ASSERT_EQ(Shell(command), 0);
    const auto dumps = Lines(ReadFile(root / "headless.jsonl"));
    ASSERT_FALSE(dumps.empty());
    EXPECT_EQ(nlohmann::json::parse(dumps.front())["progress"]["topBodyCount"], 3);
    EXPECT_FALSE(fs::exists(root / "other-home"));
}

TEST(Install, ASoundfontNamedRelativeToTheStartingFolderStillLoads) {
    const fs::path prefix = Install("install-soundfont");
    const fs::path root = prefix.parent_path(), start = root / "start";
    fs::create_directories(start / "fonts");
    // The link gives the system's soundfont a name that only resolves from the starting folder.
    fs::create_symlink("/usr/share/sounds/sf2/TimGM6mb.sf2", start / "fonts/gm.sf2");
    // The list is separated by semicolons, and one font that loads is enough. If none does, the
    // game must still run and exit with 0.
    struct Case {
        const char* list;
        bool loads;
    } cases[] = {
        {"fonts/gm.sf2", true},
        {"fonts/missing.sf2;fonts/gm.sf2", true},
        {"fonts/missing.sf2", false},
    };
    for (const Case& c : cases) {
        // The quotes are needed: a bare semicolon would end the shell command in the middle of the
        // list.
        const std::string more = std::string("SDL_SOUNDFONTS='") + c.list + "'";
        GameRun run = RunInstalled(prefix / "bin/lopstrike", start, {"", root / "home", more}, "frames 3\n",
                                   "--record recording.txt");
        ASSERT_EQ(run.exitCode, 0) << c.list << "\n" << run.output;
        const std::string recording = ReadFile(start / "recording.txt");
        // Makes sure there is a real recording first, as an empty one would also lack the failure
        // note and pass for a loaded font.
        ASSERT_NE(recording.find("frames 3"), std::string::npos) << c.list;
        // A recording notes a soundfont that did not load.
        EXPECT_EQ(recording.find("fail soundfont") == std::string::npos, c.loads) << c.list << "\n" << recording;
    }
}

TEST(Install, UninstallRemovesWhatWasInstalledAndNothingElse) {
    const fs::path prefix = Install("uninstall");
    // Someone else's file beside ours, and a player's score elsewhere.
    WriteFile(prefix / "share/applications/other.desktop", "[Desktop Entry]\n");
    const fs::path score = prefix.parent_path() / "home/.local/share/lopstrike/hiscore.dat";
    fs::create_directories(score.parent_path());
    WriteFile(score, Score(4));

    std::string output;
    ASSERT_EQ(Uninstall(prefix, &output), 0) << output;
    EXPECT_EQ(FilesBelow(prefix), std::set<std::string>{"share/applications/other.desktop"});
    // FilesBelow does not report folders, so an empty one left behind has to be looked for
    // separately.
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
    // Three of the added entries name the same file outside the prefix: by a leading "..", by its
    // full path, and by ".." after a folder inside. The fourth is a folder. The temporary stream
    // closes at the end of the statement, so the list is on disk before make reads it.
    std::ofstream(prefix / "share/lopstrike/installed-files", std::ios::app)
        << "../outside.txt\n" << (root / "outside.txt").string() << "\nshare/../../outside.txt\nshare\n";
    std::string output;
    ASSERT_EQ(Uninstall(prefix, &output), 0) << output;
    EXPECT_EQ(ReadFile(root / "outside.txt"), "keep");
    EXPECT_TRUE(fs::is_directory(prefix / "share")) << "a folder on the list stays";
    // The genuine entries are still removed, the list included; bad lines do not stop the
    // uninstall.
    EXPECT_TRUE(FilesBelow(prefix).empty());
    EXPECT_NE(output.find("Not removing ../outside.txt"), std::string::npos) << output;
}
