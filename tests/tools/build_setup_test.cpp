// What `make play` needs from a fresh machine: the Debian packages for the
// game alone, and a configure that succeeds without the test libraries.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "headless_run.h"
#include "install_fixture.h"

namespace fs = std::filesystem;

namespace {

// Must be absent from the requests for playing and for the web build, and present in those for the
// tests.
const std::set<std::string> kTestOnly = {"libgtest-dev", "nlohmann-json3-dev", "clang", "libclang-rt-14-dev"};
const std::set<std::string> kGame = {"cmake", "g++", "make", "pkg-config", "libsdl2-dev", "libsdl2-mixer-dev",
                                     "libfluidsynth-dev", "timgm6mb-soundfont"};

struct DepsRun {
    int exitCode = -1;
    std::set<std::string> installed;  // what apt-get was asked to install
    bool aptCalled = false;
};

// npm is left out because whether it is requested depends on the machine; it has a test of its
// own.
const std::set<std::string> kWeb = {"emscripten", "node-acorn", "binaryen", "chromium", "nodejs"};

// Runs the install script with stand-ins for dpkg-query, apt-get and sudo:
// dpkg-query answers that every package is (or none is) installed, apt-get
// only notes what it was asked for. `bare` leaves only the stand-ins and the
// tools the script needs on the PATH, as on a machine without npm.
DepsRun RunInstallDeps(const std::string& argument, bool allInstalled, bool bare = false) {
    const fs::path dir = MakeTempDir("deps"), bin = dir / "bin", log = dir / "apt.log";
    fs::create_directories(bin);
    WriteFile(bin / "dpkg-query", allInstalled ? "#!/bin/sh\nprintf 'install ok installed'\n"
                                               : "#!/bin/sh\nexit 1\n");
    // Appending keeps the arguments of each call on a line of their own. The log file exists only
    // if apt-get was called, which is how aptCalled is found.
    WriteFile(bin / "apt-get", "#!/bin/sh\necho \"$@\" >>" + Quote(log) + "\n");
    WriteFile(bin / "sudo", "#!/bin/sh\nexec \"$@\"\n");
    for (const char* tool : {"dpkg-query", "apt-get", "sudo"})
        fs::permissions(bin / tool, fs::perms::owner_all);
    // With the rest of the PATH gone, grep and id have to be linked in, from /usr/bin or else from
    // /bin.
    if (bare)
        for (const char* tool : {"grep", "id"})
            fs::create_symlink(Shell(std::string("test -x /usr/bin/") + tool) == 0 ? fs::path("/usr/bin") / tool
                                                                                  : fs::path("/bin") / tool,
                               bin / tool);
    const std::string command = "PATH=" + Quote(bin) + (bare ? std::string(" ") : ":\"$PATH\" ") +
                                Quote(fs::path(LOPSTRIKE_SOURCE_DIR) / "tools/install-deps.sh") + " " + argument +
                                " >/dev/null 2>&1";
    DepsRun run;
    run.exitCode = Shell(command);
    run.aptCalled = fs::exists(log);
    std::istringstream lines(ReadFile(log));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string word;
        bool afterInstall = false;
        while (words >> word) {
            // Tested before the flag is set, so "install" itself is not taken for a package. From
            // "install -y cmake g++" the set gets cmake and g++; an "update" line adds nothing.
            if (afterInstall && word[0] != '-') run.installed.insert(word);
            if (word == "install") afterInstall = true;
        }
    }
    return run;
}

// The commands `make TARGET` would run, by `make -n`, in build folders of
// the test's own; continued lines are one command.
std::vector<std::string> DryRunCommands(const std::string& target) {
    const fs::path dir = MakeTempDir("make-n"), log = dir / "log.txt";
    // Fresh build folders keep the answer independent of what has already been built in the source
    // tree. Error output goes to the same log, so a failure can show it.
    const std::string command = "make -n -C " + Quote(LOPSTRIKE_SOURCE_DIR) + " " + target +
                                " BUILD=" + Quote(dir / "b") + " ASAN_BUILD=" + Quote(dir / "a") +
                                " WEB_BUILD=" + Quote(dir / "w") + " >" + Quote(log) + " 2>&1";
    // EXPECT rather than ASSERT, since ASSERT returns without a value and so cannot be used in a
    // function that returns one.
    EXPECT_EQ(Shell(command), 0) << ReadFile(log);
    std::vector<std::string> commands;
    std::string joined;
    for (const std::string& line : Lines(ReadFile(log))) {
        // "cmake -S . \" followed by "-B b" becomes the one command "cmake -S . -B b": the
        // backslash is dropped and the text carried into the next round.
        joined += line;
        if (!joined.empty() && joined.back() == '\\') {
            joined.pop_back();
            continue;
        }
        commands.push_back(joined);
        joined.clear();
    }
    return commands;
}

// The cmake configure lines among them.
std::vector<std::string> ConfigureLines(const std::string& target) {
    std::vector<std::string> configures;
    for (const std::string& line : DryRunCommands(target))
        if (line.find("cmake -S . -B ") != std::string::npos) configures.push_back(line);
    return configures;
}

// A plain substring search: the word may also be the start or the middle of a longer one.
bool Has(const std::string& line, const std::string& word) { return line.find(word) != std::string::npos; }

}  // namespace

TEST(BuildSetup, PlayingInstallsTheGamesPackagesAndNoTestTools) {
    // With every package reported as missing, the requests show the script's whole list for that
    // argument.
    const DepsRun play = RunInstallDeps("play", false);
    ASSERT_EQ(play.exitCode, 0);
    for (const std::string& p : kGame) EXPECT_EQ(play.installed.count(p), 1u) << p;
    for (const std::string& p : kTestOnly) EXPECT_EQ(play.installed.count(p), 0u) << p;

    const DepsRun tests = RunInstallDeps("test", false);
    ASSERT_EQ(tests.exitCode, 0);
    for (const std::string& p : kGame) EXPECT_EQ(tests.installed.count(p), 1u) << p;
    for (const std::string& p : kTestOnly) EXPECT_EQ(tests.installed.count(p), 1u) << p;
    for (const char* p : {"desktop-file-utils", "appstream"}) EXPECT_EQ(tests.installed.count(p), 1u) << p;
}

TEST(BuildSetup, TheBrowserBuildAddsEmscriptenAndChromiumToTheGamesPackages) {
    const DepsRun web = RunInstallDeps("web", false);
    ASSERT_EQ(web.exitCode, 0);
    for (const std::string& p : kGame) EXPECT_EQ(web.installed.count(p), 1u) << p;
    for (const std::string& p : kWeb) EXPECT_EQ(web.installed.count(p), 1u) << p;
    for (const std::string& p : kTestOnly) EXPECT_EQ(web.installed.count(p), 0u) << p;

    // `make test` is followed by `make web-test` wherever the tests run.
    const DepsRun tests = RunInstallDeps("test", false);
    for (const std::string& p : kWeb) EXPECT_EQ(tests.installed.count(p), 1u) << p;
}

TEST(BuildSetup, NpmIsInstalledOnlyWhereNoNodeBroughtItsOwn) {
    // The first half can only be checked on a machine that has npm; the bare PATH makes the second
    // half hold on any machine.
    if (Shell("command -v npm >/dev/null 2>&1") == 0) {
        EXPECT_EQ(RunInstallDeps("web", false).installed.count("npm"), 0u);
    }
    const DepsRun bare = RunInstallDeps("web", false, true);
    ASSERT_EQ(bare.exitCode, 0);
    EXPECT_EQ(bare.installed.count("npm"), 1u);
}

TEST(BuildSetup, NothingMissingMeansNoAptAndAStrangeArgumentIsRefused) {
    for (const char* argument : {"play", "test", "web", ""}) {
        const DepsRun run = RunInstallDeps(argument, true);
        EXPECT_EQ(run.exitCode, 0) << argument;
        EXPECT_FALSE(run.aptCalled) << argument;
    }
    // Packages are reported missing here, so it is the refusal that keeps apt-get from being
    // called, not a lack of work.
    const DepsRun bad = RunInstallDeps("--everything", false);
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_FALSE(bad.aptCalled);
}

TEST(BuildSetup, ConfigureWithoutTheTestLibrariesStillMakesTheGame) {
    const fs::path dir = MakeTempDir("configure");
    const fs::path log = dir / "log.txt";
    // The two switches make an optional find_package act as if the library were absent, so the
    // test means the same on a machine that has both. A REQUIRED lookup would fail the configure.
    const std::string configure = "cmake -S " + Quote(LOPSTRIKE_SOURCE_DIR) + " -B " + Quote(dir / "build") +
                                  " -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON"
                                  " -DCMAKE_DISABLE_FIND_PACKAGE_nlohmann_json=ON >" +
                                  Quote(log) + " 2>&1";
    ASSERT_EQ(Shell(configure), 0) << ReadFile(log);
    ASSERT_EQ(Shell("cmake --build " + Quote(dir / "build") + " --target help >" + Quote(log) + " 2>&1"), 0);
    std::set<std::string> targets;
    std::istringstream lines(ReadFile(log));
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("... ", 0) == 0) targets.insert(line.substr(4, line.find(' ', 4) - 4));
    for (const char* t : {"lopstrike", "game_data", "game_icons", "install"}) EXPECT_EQ(targets.count(t), 1u) << t;
    for (const char* t : {"unit_tests", "lopstrike_bench"}) EXPECT_EQ(targets.count(t), 0u) << t;
}

TEST(BuildSetup, OnlyTheTestBuildsTreatWarningsAsErrorsAndTheSanitizerBuildUsesClang) {
    // A newer compiler's new warnings on a player's machine must not stop the game building.
    for (const char* target : {"game", "web"}) {
        const std::vector<std::string> lines = ConfigureLines(target);
        // Exactly one configure line is demanded before lines[0] is read, so an empty list stops
        // the test instead of being indexed.
        ASSERT_EQ(lines.size(), 1u) << target;
        EXPECT_TRUE(Has(lines[0], "-DLOPSTRIKE_WERROR=OFF")) << lines[0];
        EXPECT_TRUE(Has(lines[0], "-DCMAKE_CXX_COMPILER=g++")) << lines[0];
    }
    const std::vector<std::string> build = ConfigureLines("build");
    ASSERT_EQ(build.size(), 1u);
    EXPECT_TRUE(Has(build[0], "-DLOPSTRIKE_WERROR=ON")) << build[0];
    EXPECT_TRUE(Has(build[0], "-DCMAKE_CXX_COMPILER=g++")) << build[0];

    const std::vector<std::string> asan = ConfigureLines("asan-build");
    ASSERT_EQ(asan.size(), 1u);
    for (const char* option : {"-DLOPSTRIKE_WERROR=ON", "-DLOPSTRIKE_SANITIZE=ON", "-DCMAKE_CXX_COMPILER=clang++"})
        EXPECT_TRUE(Has(asan[0], option)) << asan[0];
}

// `make mix` measures the game's sound: it builds the game, its data and the
// report, not the tests and benchmarks, nor their packages.
TEST(BuildSetup, TheMixBuildsOnlyTheGameItsDataAndTheReport) {
    // Guards against an empty pass: if no build command turned up, the checks in the loop would
    // not have run.
    bool built = false;
    for (const std::string& line : DryRunCommands("mix")) {
        EXPECT_FALSE(Has(line, "install-deps.sh test")) << line;
        if (!Has(line, "cmake --build")) continue;
        built = true;
        EXPECT_TRUE(Has(line, "--target")) << "everything would be built: " << line;
        // 8 is the length of "--target". All words after it must be known targets, so "--target
        // lopstrike mixreport" passes, while an added unit_tests or a trailing option fails.
        std::istringstream words(line.substr(line.find("--target") + 8));
        for (std::string word; words >> word;) {
            const std::set<std::string> needed{"lopstrike", "game_data", "mixreport"};
            EXPECT_EQ(needed.count(word), 1u) << word << " in " << line;
        }
    }
    EXPECT_TRUE(built);
}
