// The version: what `lopstrike --version` says, and that the release notes
// (the change log, the AppStream data, the Debian change log) name the
// release VERSION holds; the manual page beside the options the game takes.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "headless_run.h"
#include "install_fixture.h"

namespace fs = std::filesystem;

namespace {

// The checks hold texts of the source tree against each other and against what a child run of the
// game prints. The first line of VERSION is the reference, so a new release has to change VERSION,
// CHANGELOG.md, the metainfo file and debian/changelog together. First pulls the wanted groups out
// of a text, and the tests check that it found something before they index the result, since a
// failed match gives an empty vector.
const fs::path kSource = LOPSTRIKE_SOURCE_DIR;

// at(0) throws when VERSION has no line, which fails the calling test.
std::string Release() { return Lines(ReadFile(kSource / "VERSION")).at(0); }

ChildResult RunWith(const std::vector<std::string>& args) {
    ChildSpec run;
    run.args = args;
    run.dir = MakeTempDir("version");
    return RunGameChild(run);
}

// The first match of `pattern` in `text`, its groups from 1 on.
std::vector<std::string> First(const std::string& text, const std::string& pattern) {
    std::smatch m;
    if (!std::regex_search(text, m, std::regex(pattern))) return {};
    // The copies outlive `m`, which points into `text`. An optional group that took no part
    // becomes an empty string, so the later indexes do not shift.
    return std::vector<std::string>(m.begin() + 1, m.end());
}

}  // namespace

TEST(Version, SaysTheReleaseAndInACloneTheCommit) {
    ChildResult r = RunWith({"--version"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // For "lopstrike 1.2.3+git.0123456789ab.dirty" the parts are "1.2.3", the whole suffix from
    // "+git", "0123456789ab" and ".dirty".
    const std::vector<std::string> parts = First(r.output, "^lopstrike ([^+\n]+)(\\+git\\.([0-9a-f]{12})(\\.dirty)?)?\n$");
    ASSERT_FALSE(parts.empty()) << r.output;
    EXPECT_EQ(parts[0], Release());
    if (!fs::exists(kSource / ".git")) {
        EXPECT_EQ(parts[1], "") << "a build without git names no commit";
        return;
    }
    // The commit the game was built from: HEAD, or one before it when
    // something was committed since the build.
    ASSERT_FALSE(parts[2].empty()) << r.output;
    // git exits with 0 when the commit is an ancestor of HEAD, and a commit counts as its own
    // ancestor.
    EXPECT_EQ(Shell("git -C " + Quote(kSource) + " merge-base --is-ancestor " + parts[2] + " HEAD"), 0) << r.output;
}

TEST(Version, TheReleaseNotesNameTheReleaseThatVersionHolds) {
    const std::string release = Release();
    ASSERT_TRUE(std::regex_match(release, std::regex("[0-9]+\\.[0-9]+\\.[0-9]+"))) << release;
    // The search stops at the first match, so the newest release must stand on top. The pattern
    // needs a line break before the heading.
    const auto changes = First(ReadFile(kSource / "CHANGELOG.md"), "\n## ([^ ]+) \\(([0-9-]+)\\)\n");
    const auto appstream = First(ReadFile(kSource / "desktop/io.github.lopstrike.Lopstrike.metainfo.xml"),
                                 "<release version=\"([^\"]+)\" date=\"([0-9-]+)\"");
    // The lazy body ends at the first " -- " line, so the date belongs to the newest entry. The
    // body's own group takes index 1, which puts day, month and year at 2, 3 and 4.
    const auto debian = First(ReadFile(kSource / "debian/changelog"),
                              "^lopstrike \\(([^)]+)\\)[^\n]*\n(.|\n)*?\n -- [^\n]*>  [A-Z][a-z]{2}, ([0-9]{2}) "
                              "([A-Z][a-z]{2}) ([0-9]{4}) ");
    ASSERT_EQ(changes.size(), 2u) << "CHANGELOG.md has no release heading";
    ASSERT_EQ(appstream.size(), 2u) << "the AppStream data has no release";
    ASSERT_EQ(debian.size(), 5u) << "debian/changelog has no entry";
    EXPECT_EQ(changes[0], release) << "CHANGELOG.md's newest release";
    EXPECT_EQ(appstream[0], release) << "the AppStream data's newest release";
    EXPECT_EQ(debian[0], release) << "debian/changelog's newest entry";
    EXPECT_EQ(appstream[1], changes[1]) << "the release dates";
    const std::string months = "JanFebMarAprMayJunJulAugSepOctNovDec";
    // "Mar" is found at 6: 6 / 3 + 101 is 103, and dropping the first digit leaves "03".
    const std::string month = std::to_string(months.find(debian[3]) / 3 + 101).substr(1);
    EXPECT_EQ(debian[4] + "-" + month + "-" + debian[2], changes[1]) << "debian/changelog's date";
}

TEST(ManualPage, NamesEveryOptionTheGameTakesAndReadsWithoutWarnings) {
    const fs::path page = kSource / "desktop/lopstrike.6";
    const std::string text = ReadFile(page);
    ChildResult help = RunWith({"--help"});
    ASSERT_EQ(help.exitCode, 0) << help.output;
    std::set<std::string> options;
    const std::regex word("--[a-z-]+");
    for (std::sregex_iterator i(help.output.begin(), help.output.end(), word), end; i != end; ++i)
        options.insert(i->str());
    // Without a known option in the set, an empty one would pass the loop below unnoticed.
    EXPECT_TRUE(options.count("--version")) << help.output;
    for (const std::string& option : options) {
        std::string escaped;
        for (char c : option) escaped += c == '-' ? "\\-" : std::string(1, c);
        // The option must open an entry and be followed by a space or a line end, so a longer
        // option that begins the same does not count.
        bool described = false;
        for (const char* macro : {".TP\n.B ", ".TP\n.BI ", ".TP\n.BR "})
            for (const char* after : {" ", "\n"})
                described = described || text.find(macro + escaped + after) != std::string::npos;
        EXPECT_TRUE(described) << option << " has no entry of its own in lopstrike.6";
    }
    // What lintian asks of a manual page: man reads it with no warning.
    const fs::path log = MakeTempDir("manual-page") / "man.txt";
    ASSERT_EQ(Shell("LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z " + Quote(page) +
                    " >/dev/null 2>" + Quote(log)),
              0);
    EXPECT_EQ(ReadFile(log), "");
}
