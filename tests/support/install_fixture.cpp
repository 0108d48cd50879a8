/*
 * Installs and uninstalls the build through shell commands, then reads back what they left. Each
 * command's log goes beside the prefix, not into it, so that a listing of the prefix shows only
 * installed files. The remaining helpers turn folders, desktop entries and score values into forms
 * a test can compare directly.
 */
#include "install_fixture.h"

#include <gtest/gtest.h>

#include "headless_run.h"

namespace fs = std::filesystem;

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

fs::path Install(const std::string& tag) { return InstallAt(MakeTempDir(tag) / "prefix"); }

fs::path InstallAt(const fs::path& prefix) {
    const fs::path log = prefix.parent_path() / "install.log";
    const std::string command = Quote(LOPSTRIKE_CMAKE) + " --install " + Quote(LOPSTRIKE_BUILD_DIR) +
                                " --prefix " + Quote(prefix) + " >" + Quote(log) + " 2>&1";
    // A failed install is reported with its log but does not stop the caller, which still gets the
    // prefix.
    EXPECT_EQ(Shell(command), 0) << ReadFile(log);
    return prefix;
}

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

std::set<std::string> FilesBelow(const fs::path& root) {
    std::set<std::string> files;
    // An uninstall may take the root away as well; that counts as no files, where the iterator
    // would throw.
    if (!fs::exists(root)) return files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (!e.is_directory()) files.insert(fs::relative(e.path(), root).string());
    return files;
}

std::string Score(int32_t value) {
    std::string bytes(4, '\0');
    // Lowest byte first: 258 becomes 2, 1, 0, 0. The unsigned shift makes -1 four bytes of 0xFF.
    for (int i = 0; i < 4; ++i) bytes[(size_t)i] = char(uint32_t(value) >> (8 * i));
    return bytes;
}

std::map<std::string, std::string> DesktopEntry(const std::filesystem::path& path) {
    std::map<std::string, std::string> keys;
    for (const std::string& line : Lines(ReadFile(path))) {
        // Only the first '=' splits, so a value may contain more of them. Lines without one, such
        // as group headers, are passed over, and a repeated key keeps its last value.
        const size_t eq = line.find('=');
        if (eq != std::string::npos) keys[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return keys;
}
