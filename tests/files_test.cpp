/*
 * Lays out one path of each kind in a temporary folder and checks that OpenRegularFile and
 * IsRegularFile agree on which count as regular files. Links are judged by what they lead to, and
 * a file that opens must also read normally.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "headless_run.h"
#include "platform/files.h"

namespace fs = std::filesystem;

TEST(OpenRegularFile, OpensOnlyRegularFiles) {
    const fs::path dir = MakeTempDir("files");
    WriteFile(dir / "plain", "abc");
    // Nothing here ever writes to the pipe or limits the time, so an open that waited for a writer
    // would hang the test instead of failing it.
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    fs::create_directory(dir / "folder");
    fs::create_symlink(dir / "plain", dir / "link");
    fs::create_symlink(dir / "pipe", dir / "link-to-pipe");
    struct Case {
        const char* name;
        fs::path path;
        bool opens;
    } cases[] = {
        {"a regular file", dir / "plain", true},
        {"a link to a regular file", dir / "link", true},
        {"a named pipe with no writer", dir / "pipe", false},
        {"a link to a named pipe", dir / "link-to-pipe", false},
        {"a folder", dir / "folder", false},
        {"a device", "/dev/zero", false},
        {"a missing file", dir / "missing", false},
    };
    for (const Case& c : cases) {
        std::FILE* f = plat::OpenRegularFile(c.path.c_str());
        EXPECT_EQ(f != nullptr, c.opens) << c.name;
        EXPECT_EQ(plat::IsRegularFile(c.path.c_str()), c.opens) << c.name;
        if (!f) continue;
        char bytes[4] = {0};
        // Asking for 4 bytes of a 3-byte file also checks its end, and the untouched fourth byte
        // terminates the string compared next.
        EXPECT_EQ(std::fread(bytes, 1, 4, f), 3u) << c.name;  // reads block normally again
        EXPECT_STREQ(bytes, "abc") << c.name;
        std::fclose(f);
    }
    EXPECT_EQ(plat::OpenRegularFile(nullptr), nullptr);
}
