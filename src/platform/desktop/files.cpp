#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace plat {

std::FILE* OpenRegularFile(const char* path) {
    if (!path) return nullptr;
    // Non-blocking, so that opening a pipe with no writer returns at once; the
    // type is then checked on what was opened, not on the name.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return nullptr;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE* file = fdopen(fd, "rb");
    if (!file) close(fd);
    return file;
}

FileRead ReadFileStart(const char* path, void* bytes, size_t size, size_t* got) {
    *got = 0;
    if (!path) return FileRead::Missing;
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int why = errno;
        if (why == ENOENT || why == ENOTDIR || why == ELOOP || why == ENAMETOOLONG) return FileRead::Missing;
        // A folder or a pipe that may not be opened is no file either.
        struct stat info;
        if (stat(path, &info) == 0 && !S_ISREG(info.st_mode)) return FileRead::Missing;
        errno = why;
        return FileRead::Unreadable;
    }
    struct stat info;
    if (fstat(fd, &info) != 0) {
        const int why = errno;
        close(fd);
        errno = why;
        return FileRead::Unreadable;
    }
    if (!S_ISREG(info.st_mode)) {
        close(fd);
        return FileRead::Missing;
    }
    char* at = static_cast<char*>(bytes);
    while (*got < size) {
        const ssize_t n = read(fd, at + *got, size - *got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int why = errno;
            close(fd);
            errno = why;
            return FileRead::Unreadable;
        }
        if (n == 0) break;
        *got += static_cast<size_t>(n);
    }
    close(fd);
    return FileRead::Read;
}

bool CanKeepFileIn(const char* folder, const char* name) {
    // As the effective user: root may write where the mode bits say no.
    if (faccessat(AT_FDCWD, folder, W_OK | X_OK, AT_EACCESS) == 0) return true;
    char file[4096];
    const int length = std::snprintf(file, sizeof file, "%s/%s", folder, name);
    return length > 0 && size_t(length) < sizeof file && faccessat(AT_FDCWD, file, W_OK, AT_EACCESS) == 0;
}

bool IsRegularFile(const char* path) {
    struct stat info;
    return path && stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

int CreateNewFile(const char* path) {
    if (!path) return -1;
    // O_EXCL refuses any existing name, a link included; O_NOFOLLOW says so twice.
    return open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
}

namespace {

// Paths live in fixed buffers: the save runs between two frames of the game.
constexpr size_t kPathSize = 4096;
constexpr int kMaxLinks = 40;  // as the kernel allows, so a loop ends

void Ignore(int) {}  // best effort: the save does not depend on it

bool CopyPath(char* to, const char* from) {
    const size_t length = std::strlen(from);
    if (length >= kPathSize) return false;
    std::memcpy(to, from, length + 1);
    return true;
}

// Follows the links at `path` to the name they finally give, which need not
// exist yet. A relative link counts from the folder that holds it.
bool FollowLinks(const char* path, char* target) {
    if (!CopyPath(target, path)) return false;
    for (int hops = 0; hops <= kMaxLinks; ++hops) {
        struct stat info;
        if (lstat(target, &info) != 0) return errno == ENOENT;
        if (!S_ISLNK(info.st_mode)) return true;
        char link[kPathSize];
        const ssize_t length = readlink(target, link, sizeof link - 1);
        if (length <= 0) return false;
        link[length] = '\0';
        if (link[0] == '/') {
            if (!CopyPath(target, link)) return false;
            continue;
        }
        const char* slash = std::strrchr(target, '/');
        const size_t keep = slash ? static_cast<size_t>(slash - target) + 1 : 0;
        if (keep + static_cast<size_t>(length) >= kPathSize) return false;
        std::memcpy(target + keep, link, static_cast<size_t>(length) + 1);
    }
    return false;
}

// A new file named `target` + ".new-" + eight fresh hex digits; a leftover
// of a killed save, or anything else already there, only costs another name.
int CreateFileBeside(const char* target, char* made) {
    static uint32_t calls = 0;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    uint64_t state = static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
    state ^= static_cast<uint64_t>(getpid()) << 32 ^ ++calls;
    for (int attempt = 0; attempt < 100; ++attempt) {
        state += 0x9E3779B97F4A7C15ull;  // splitmix64: well spread from any start
        uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        const int length = std::snprintf(made, kPathSize, "%s.new-%08x", target, static_cast<unsigned>(z));
        if (length < 0 || static_cast<size_t>(length) >= kPathSize) {
            errno = ENAMETOOLONG;
            return -1;
        }
        const int fd = CreateNewFile(made);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool WriteAll(int fd, const void* bytes, size_t size) {
    const char* at = static_cast<const char*>(bytes);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = pwrite(fd, at + done, size - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// A file system that cannot flush at all is not a failed save.
bool FlushToDisk(int fd) {
    if (fsync(fd) == 0) return true;
    return errno == EINVAL || errno == ENOTSUP || errno == ENOSYS;
}

// The rename itself reaches the disk only with its folder.
void FlushFolderOf(const char* target) {
    char folder[kPathSize];
    if (!CopyPath(folder, target)) return;
    char* slash = std::strrchr(folder, '/');
    if (!slash) std::strcpy(folder, ".");
    else if (slash == folder) folder[1] = '\0';
    else *slash = '\0';
    const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// The plain write, for a folder that takes no new file: the new bytes go over
// the old ones before the file is cut to length, so it is never empty.
bool WriteInPlace(const char* target, const void* bytes, size_t size) {
    const int fd = open(target, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    struct stat info;
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && WriteAll(fd, bytes, size) &&
              ftruncate(fd, static_cast<off_t>(size)) == 0 && FlushToDisk(fd);
    ok = close(fd) == 0 && ok;
    if (ok) FlushFolderOf(target);
    return ok;
}

}  // namespace

bool ReplaceFileContents(const char* path, const void* bytes, size_t size) {
    if (!path || (!bytes && size > 0)) return false;
    char target[kPathSize];
    if (!FollowLinks(path, target)) return false;
    struct stat old;
    const bool exists = lstat(target, &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) return false;  // a folder, a pipe, a device: left alone

    char made[kPathSize];
    const int fd = CreateFileBeside(target, made);
    if (fd < 0) return WriteInPlace(target, bytes, size);
    bool ok = WriteAll(fd, bytes, size);
    if (ok && exists) {
        // The replacement keeps the owner (where allowed), group and permissions
        // of the file it replaces, so that a shared score stays writable to all.
        if (fchown(fd, old.st_uid, old.st_gid) != 0) Ignore(fchown(fd, static_cast<uid_t>(-1), old.st_gid));
        Ignore(fchmod(fd, old.st_mode & 0777));
    }
    ok = ok && FlushToDisk(fd);
    ok = close(fd) == 0 && ok;
    if (!ok) {
        unlink(made);
        return false;
    }
    if (rename(made, target) != 0) {
        // Some folders refuse the rename (a file of another user's in a sticky
        // folder, a file mounted in place) yet let the file itself be written.
        unlink(made);
        return WriteInPlace(target, bytes, size);
    }
    FlushFolderOf(target);
    return true;
}

}  // namespace plat
