// The platform is the machine alone and the session sits on it: each folder
// includes only the folders below it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// The folders a file's own includes name ("platform/x.h" names platform).
std::set<std::string> IncludedFolders(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    const std::regex include(R"re(#include\s+"([a-z_]+)/)re");
    std::set<std::string> folders;
    for (std::sregex_iterator m(s.begin(), s.end(), include), end; m != end; ++m) folders.insert((*m)[1]);
    return folders;
}

void ExpectOnly(const char* folder, const std::set<std::string>& allowed) {
    const fs::path root = fs::path(LOPSTRIKE_SOURCE_DIR) / "src" / folder;
    int files = 0;
    for (const auto& entry : fs::directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        ++files;
        for (const std::string& named : IncludedFolders(entry.path()))
            EXPECT_TRUE(allowed.count(named)) << entry.path() << " includes from " << named;
    }
    EXPECT_GT(files, 0) << root;
}

}  // namespace

TEST(Layers, ThePlatformIncludesOnlyItself) { ExpectOnly("platform", {"platform"}); }

TEST(Layers, TheSessionIncludesOnlyThePlatformAndItself) { ExpectOnly("session", {"platform", "session"}); }
