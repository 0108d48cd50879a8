// The README and the documents in docs/: the README's command line names
// every option the game takes, and a link to a section of a document leads
// to a heading of that document, so that renaming one is seen.
#include <gtest/gtest.h>

#include <cctype>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "game_child.h"
#include "temp_files.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSource = LOPSTRIKE_SOURCE_DIR;

// The part of a Markdown text from the heading `title` to the next heading
// of its level or above; empty when there is no such heading.
std::string Section(const std::string& text, const std::string& title) {
    const size_t start = text.find("\n" + title + "\n");
    if (start == std::string::npos) return "";
    const std::string level = title.substr(0, title.find(' '));
    size_t end = start + 1;
    for (;;) {
        end = text.find("\n#", end + 1);
        if (end == std::string::npos) return text.substr(start);
        const size_t hashes = text.find_first_not_of('#', end + 1) - (end + 1);
        if (hashes <= level.size()) return text.substr(start, end - start);
    }
}

// A heading's anchor as the Markdown hosts make it: lower case, spaces to
// hyphens, punctuation other than hyphens and underscores dropped.
std::string Anchor(const std::string& heading) {
    std::string anchor;
    for (char c : heading.substr(heading.find_first_not_of("# "))) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '-' || c == '_' || u >= 0x80)
            anchor += static_cast<char>(std::tolower(u));
        else if (c == ' ')
            anchor += '-';
    }
    return anchor;
}

std::set<std::string> Anchors(const fs::path& document) {
    std::set<std::string> anchors;
    for (const std::string& line : Lines(ReadFile(document)))
        if (!line.empty() && line[0] == '#') anchors.insert(Anchor(line));
    return anchors;
}

std::vector<fs::path> Documents() {
    std::vector<fs::path> documents = {kSource / "README.md"};
    for (const auto& e : fs::directory_iterator(kSource / "docs"))
        if (e.path().extension() == ".md") documents.push_back(e.path());
    return documents;
}

}  // namespace

TEST(Readme, ItsCommandLineNamesEveryOptionTheGameTakes) {
    const std::string commandLine = Section(ReadFile(kSource / "README.md"), "## Command line");
    ASSERT_FALSE(commandLine.empty()) << "README.md has no \"## Command line\"";
    ChildSpec run;
    run.args = {"--help"};
    run.dir = MakeTempDir("readme-help");
    ChildResult help = RunGameChild(run);
    ASSERT_EQ(help.exitCode, 0) << help.output;
    std::set<std::string> options;
    const std::regex word("--[a-z-]+");
    for (std::sregex_iterator i(help.output.begin(), help.output.end(), word), end; i != end; ++i)
        options.insert(i->str());
    EXPECT_TRUE(options.count("--windowed")) << help.output;
    for (const std::string& option : options)
        EXPECT_TRUE(std::regex_search(commandLine, std::regex("[` ]" + option + "[` ]")))
            << option << " is not in the README's command line";
}

TEST(Readme, LinksToASectionLeadToAHeadingOfThatDocument) {
    const std::regex link("\\]\\(([^)#\\s]*)#([^)\\s]+)\\)");
    size_t seen = 0;
    for (const fs::path& document : Documents()) {
        const std::string text = ReadFile(document);
        for (std::sregex_iterator i(text.begin(), text.end(), link), end; i != end; ++i) {
            const std::string file = (*i)[1], anchor = (*i)[2];
            const fs::path target = file.empty() ? document : document.parent_path() / file;
            ++seen;
            ASSERT_TRUE(fs::is_regular_file(target)) << document.filename() << ": " << i->str();
            EXPECT_TRUE(Anchors(target).count(anchor))
                << document.filename() << ": " << i->str() << " names no heading of " << target.filename();
        }
    }
    EXPECT_GT(seen, 0u) << "no link to a section was found: the pattern no longer matches them";
}

TEST(Readme, EveryLinkToAFileOfTheRepositoryLeadsToOne) {
    const std::regex link("\\]\\(([^)#\\s:]+)(#[^)\\s]*)?\\)");  // not "https:" and the like
    size_t seen = 0;
    for (const fs::path& document : Documents()) {
        const std::string text = ReadFile(document);
        for (std::sregex_iterator i(text.begin(), text.end(), link), end; i != end; ++i) {
            ++seen;
            EXPECT_TRUE(fs::exists(document.parent_path() / (*i)[1].str()))
                << document.filename() << ": " << i->str() << " leads nowhere";
        }
    }
    EXPECT_GT(seen, 0u) << "no link to a file was found: the pattern no longer matches them";
}
