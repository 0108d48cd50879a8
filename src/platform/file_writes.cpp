#include "platform/file_writes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace plat {

int OpenFileToRewrite(const char* path, bool* notRegular) {
    *notRegular = false;
    // A pipe, a folder or a device is refused before it is opened, and again
    // after, should one have taken the name in between.
    struct stat info;
    if (stat(path, &info) == 0 && !S_ISREG(info.st_mode)) {
        *notRegular = true;
        return -1;
    }
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        *notRegular = true;
        return -1;
    }
    return fd;
}

bool WriteFileAt(int fd, const void* bytes, size_t n, int64_t at) {
    const char* from = static_cast<const char*>(bytes);
    while (n > 0) {
        const ssize_t written = pwrite(fd, from, n, off_t(at));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            if (written == 0) errno = ENOSPC;
            return false;
        }
        from += written;
        n -= size_t(written);
        at += written;
    }
    return true;
}

bool SetFileLength(int fd, int64_t length) { return ftruncate(fd, off_t(length)) == 0; }

bool CloseFileDescriptor(int fd) { return close(fd) == 0; }

}  // namespace plat
