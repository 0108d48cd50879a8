// Telling whether two names give one file, for the desktop and the browser alike.
#include <sys/stat.h>

#include "platform/files.h"

namespace plat {

namespace {

FileKey KeyOf(const struct stat& info) {
    FileKey key;
    key.known = true;
    key.shareable = S_ISCHR(info.st_mode);
    key.device = static_cast<uint64_t>(info.st_dev);
    key.inode = static_cast<uint64_t>(info.st_ino);
    return key;
}

}  // namespace

FileKey KeyOfFile(const char* path) {
    struct stat info;
    if (!path || !*path) return FileKey{};
    if (stat(path, &info) == 0) return KeyOf(info);
    // No file yet: the folder it would be made in, and its name there.
    const std::string whole = path;
    const size_t slash = whole.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : whole.substr(0, slash);
    const std::string name = slash == std::string::npos ? whole : whole.substr(slash + 1);
    if (name.empty() || stat(folder.c_str(), &info) != 0) return FileKey{};
    FileKey key = KeyOf(info);
    key.shareable = false;
    key.missingName = name;
    return key;
}

FileKey KeyOfDescriptor(int fd) {
    struct stat info;
    if (fstat(fd, &info) != 0) return FileKey{};
    return KeyOf(info);
}

bool SameFile(const FileKey& a, const FileKey& b) {
    return a.known && b.known && !a.shareable && !b.shareable && a.device == b.device && a.inode == b.inode &&
           a.missingName == b.missingName;
}

}  // namespace plat
