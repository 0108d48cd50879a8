/*
 * Tries the helpers that open, create and replace files on real directory entries of awkward
 * kinds: pipes, folders, links, missing names. Each test fills a temporary folder of its own,
 * makes the calls, and checks the result they return. The tests that create or replace also look
 * at the folder afterwards, since a refused call must leave what stood there as it was.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "file_fixtures.h"
#include "headless_run.h"
#include "platform/files.h"

namespace fs = std::filesystem;

TEST(OpenRegularFile, OpensOnlyRegularFiles) {
    const fs::path dir = MakeTempDir("files");
    WriteFile(dir / "plain", "abc");
    // With no writer, an ordinary blocking open of this pipe for reading would wait for ever. The
    // calls below run in the test process itself, so the helper has to refuse the pipe without
    // waiting.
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
        // The check by name has to agree with the open on every row, so it too judges a link by
        // what it points to.
        EXPECT_EQ(plat::IsRegularFile(c.path.c_str()), c.opens) << c.name;
        if (!f) continue;
        char bytes[4] = {0};
        // Four bytes are asked of a three-byte file: the count of 3 shows that nothing follows
        // "abc", and the untouched fourth byte stays zero and ends the string for the comparison
        // below.
        EXPECT_EQ(std::fread(bytes, 1, 4, f), 3u) << c.name;  // reads block normally again
        EXPECT_STREQ(bytes, "abc") << c.name;
        std::fclose(f);
    }
    EXPECT_EQ(plat::OpenRegularFile(nullptr), nullptr);
}

TEST(CreateNewFile, MakesOnlyWhatDoesNotExistAndNeverFollowsALink) {
    const fs::path dir = MakeTempDir("create-new");
    WriteFile(dir / "plain", "abc");
    WriteFile(dir / "victim", "keep");
    fs::create_directory(dir / "folder");
    fs::create_symlink(dir / "victim", dir / "link");
    // An open that followed this link would create "not-there" and seem to succeed.
    fs::create_symlink(dir / "not-there", dir / "dangling");
    struct Case {
        const char* name;
        fs::path path;
        bool made;
    } cases[] = {
        {"a free name", dir / "fresh", true},
        {"an existing file", dir / "plain", false},
        {"a link to a file", dir / "link", false},
        {"a dangling link", dir / "dangling", false},
        {"a folder", dir / "folder", false},
        {"a name in a missing folder", dir / "missing" / "x", false},
    };
    for (const Case& c : cases) {
        const int fd = plat::CreateNewFile(c.path.c_str());
        EXPECT_EQ(fd >= 0, c.made) << c.name;
        if (fd >= 0) {
            EXPECT_EQ(write(fd, "xy", 2), 2) << c.name;
            close(fd);
            EXPECT_EQ(ReadFile(c.path), "xy") << c.name;
        }
    }
    // A refusal that came only after truncating the file would leave it empty here.
    EXPECT_EQ(ReadFile(dir / "plain"), "abc");
    EXPECT_EQ(ReadFile(dir / "victim"), "keep");
    // symlink_status looks at the name itself, so even a new link by that name would be noticed.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "not-there")));
    EXPECT_EQ(plat::CreateNewFile(nullptr), -1);
}

TEST(ReplaceFileContents, LeavesAnythingButARegularFileAlone) {
    const fs::path dir = MakeTempDir("replace-odd");
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    fs::create_directory(dir / "folder");
    fs::create_symlink(dir / "pipe", dir / "link-to-pipe");
    fs::create_symlink(dir / "folder", dir / "link-to-folder");
    // Compared again after the refusals, so that a temporary file left behind shows up as an extra
    // name.
    const std::set<std::string> before = NamesIn(dir);
    // In a child with a time limit: a pipe opened for writing waits for a reader.
    ChildResult r = RunInChild(
        [&](std::string* why) {
            for (const char* name : {"pipe", "folder", "link-to-pipe", "link-to-folder"}) {
                if (plat::ReplaceFileContents((dir / name).c_str(), "abcd", 4)) {
                    *why = std::string("replaced ") + name;
                    return false;
                }
            }
            return true;
        },
        20);
    EXPECT_TRUE(r.ok()) << r.output;
    EXPECT_EQ(NamesIn(dir), before);
    // Putting a new file over the name would also replace the pipe, leaving a regular file here.
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(dir / "pipe")));
    EXPECT_TRUE(fs::is_empty(dir / "folder"));
    EXPECT_FALSE(plat::ReplaceFileContents(nullptr, "abcd", 4));
}

TEST(ReplaceFileContents, ANameWithNoRoomForAFreshOneBesideItIsWrittenInPlace) {
    const fs::path dir = MakeTempDir("replace-long");
    // At 250 bytes the name itself is still allowed, but six more make 256.
    const fs::path longest = dir / std::string(250, 'n');  // a fresh name would pass 255 bytes
    WriteFile(longest, "old contents");
    ASSERT_TRUE(plat::ReplaceFileContents(longest.c_str(), "abcd", 4));
    EXPECT_EQ(ReadFile(longest), "abcd");
    EXPECT_EQ(NamesIn(dir).size(), 1u);
}
