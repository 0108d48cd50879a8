// The source archive (make dist): the committed tree alone, the same bytes
// each time from the same commit, and a tree that builds the game and the
// tests without git.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "headless_run.h"
#include "install_fixture.h"
#include "release/release_fixture.h"

namespace fs = std::filesystem;

namespace {

// `make dist` into `folder`; the archive.
fs::path MakeDist(const fs::path& folder) {
    // The log lies beside the folder, not in it: `a` gets `a.log`.
    const fs::path log = folder.string() + ".log";
    // A failed make is recorded but does not stop the test here, so the path may name no file; the
    // first test checks that it exists before reading it.
    EXPECT_EQ(Make(kSource, "-s dist DIST=" + Quote(folder), log), 0) << ReadFile(log);
    return folder / ("lopstrike-" + Release() + ".tar.gz");
}

// A command's standard output.
std::string Output(const std::string& command) {
    const fs::path out = MakeTempDir("command") / "out.txt";
    EXPECT_EQ(Shell(command + " >" + Quote(out)), 0) << command;
    return ReadFile(out);
}

}  // namespace

TEST(SourceArchive, IsTheLastCommitAloneTheSameBytesEachTime) {
    if (!InAClone()) GTEST_SKIP() << "make dist needs a git clone";
    const fs::path work = MakeTempDir("dist-twice");
    // Two folders, so that the second run cannot overwrite the archive it is compared with.
    const fs::path first = MakeDist(work / "a"), second = MakeDist(work / "b");
    ASSERT_TRUE(fs::exists(first)) << first;
    const std::string bytes = ReadFile(first);
    EXPECT_EQ(bytes, ReadFile(second)) << "two archives of the same commit differ";

    // Every path in the archive starts with this folder, while git lists paths from the top of the
    // tree; with it added, the two sets compare directly.
    const std::string prefix = "lopstrike-" + Release() + "/";
    std::set<std::string> committed;
    for (const std::string& name : Lines(Output("git -C " + Quote(kSource) + " ls-tree -r --name-only HEAD")))
        committed.insert(prefix + name);
    // Git and tar both print the time in UTC and in the same format, to the second, so the two can
    // be compared as text whatever the machine's time zone.
    const std::string time = Lines(Output("TZ=UTC git -C " + Quote(kSource) +
                                          " log -1 --format=%cd --date=format-local:'%Y-%m-%d %H:%M:%S'"))
                                 .at(0);
    // "-rw-r--r-- 0/0  1234 2027-01-01 12:00:00 lopstrike-1.0.0/README.md"
    const std::regex entry("^(.)\\S* (\\S+) +[0-9]+ ([0-9-]+ [0-9:]+) (.*)$");
    std::set<std::string> archived;
    for (const std::string& line : Lines(Output("TZ=UTC tar -tvzf " + Quote(first) + " --numeric-owner --full-time"))) {
        std::smatch m;
        // For the sample line above, the groups are "-", "0/0", "2027-01-01 12:00:00" and
        // "lopstrike-1.0.0/README.md". A line of another shape stops the test, as its groups would
        // be empty.
        ASSERT_TRUE(std::regex_match(line, m, entry)) << line;
        EXPECT_EQ(m[2], "0/0") << line;
        EXPECT_EQ(m[3], time) << line << ": the commit's time";
        // Directories have entries in the archive, but `ls-tree -r` names only what is inside
        // them; kept, they would make the sets differ.
        if (m[1] != "d") archived.insert(m[4]);
    }
    EXPECT_EQ(archived, committed) << "the archive holds the committed files, and nothing else";
}

TEST(SourceArchive, BuildsTheGameAndTheTestsWithoutGit) {
    if (!InAClone()) GTEST_SKIP() << "make dist needs a git clone";
    const fs::path work = MakeTempDir("dist-build");
    const fs::path archive = MakeDist(work / "dist");
    ASSERT_EQ(Shell("tar -xzf " + Quote(archive) + " -C " + Quote(work)), 0);
    const fs::path tree = work / ("lopstrike-" + Release());
    ASSERT_TRUE(fs::exists(tree / "Makefile"));
    // Checked before the build, since a .git here would let it pass without proving that git isn't
    // needed.
    ASSERT_FALSE(fs::exists(tree / ".git"));

    // `make test`'s own build: the game, its data, the tests and benchmarks,
    // warnings as errors.
    const fs::path log = work / "build.log";
    ASSERT_EQ(Make(tree, "build JOBS=" + std::to_string(Jobs()), log), 0) << ReadFile(log);
    for (const char* built : {"build/tests/unit_tests", "build/bench/lopstrike_bench", "build/data/gfx/gfx000.dat"})
        EXPECT_TRUE(fs::exists(tree / built)) << built;
    // Run from `work`, outside the unpacked tree, so the version can't depend on the current
    // folder being that tree.
    ChildSpec run;
    run.program = tree / "build/lopstrike";
    run.args = {"--version"};
    run.dir = work;
    ChildResult r = RunGameChild(run);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output, "lopstrike " + Release() + "\n") << "a build without git names no commit";
}
