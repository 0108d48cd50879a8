// Files in the page: the program's own file system (the data is preloaded
// into it), where a file the program writes is also kept in the browser's
// local storage, and brought back from there the first time it is looked
// for in a later page load.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/web/machine.h"

namespace plat {

namespace {

bool IsRegularHere(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool IsRegularFile(const char* path) {
    if (!path) return false;
    struct stat st;
    if (stat(path, &st) != 0) web_file_restore(path);
    return IsRegularHere(path);
}

std::FILE* OpenRegularFile(const char* path) {
    if (!IsRegularFile(path)) return nullptr;
    return std::fopen(path, "rb");
}

FileRead ReadFileStart(const char* path, void* bytes, size_t size, size_t* got) {
    *got = 0;
    std::FILE* f = OpenRegularFile(path);
    if (!f) return FileRead::Missing;
    *got = std::fread(bytes, 1, size, f);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    return failed ? FileRead::Unreadable : FileRead::Read;
}

// The page's file system is the program's alone.
bool CanKeepFileIn(const char*, const char*) { return true; }

int CreateNewFile(const char* path) { return open(path, O_WRONLY | O_CREAT | O_EXCL, 0666); }

bool ReplaceFileContents(const char* path, const void* bytes, size_t size) {
    struct stat st;
    if (stat(path, &st) == 0 && !S_ISREG(st.st_mode)) return false;
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    const bool written = std::fwrite(bytes, 1, size, f) == size;
    if (std::fclose(f) != 0 || !written) return false;
    // The page's file system lasts only as long as the page.
    web_file_keep(path);
    return true;
}

}  // namespace plat
