#include "platform/own_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace plat {

int OpenOwnFolder(const char* parent, const char* name) {
    const int base = open(parent, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (base < 0) return -1;
    if (mkdirat(base, name, 0700) != 0 && errno != EEXIST) {
        const int why = errno;
        close(base);
        errno = why;
        return -1;
    }
    // A link in the folder's place is refused, not followed; O_NOFOLLOW keeps
    // to that should one be put there between the two calls.
    struct stat info;
    int folder = -1;
    if (fstatat(base, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode))
        errno = ELOOP;
    else
        folder = openat(base, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int why = errno;
    close(base);
    if (folder < 0) {
        errno = why;
        return -1;
    }
    if (fstat(folder, &info) != 0 || info.st_uid != geteuid()) {
        close(folder);
        errno = EPERM;
        return -1;
    }
    return folder;
}

void CloseFolder(int folder) {
    if (folder >= 0) close(folder);
}

int CreateFileIn(int folder, const char* name) {
    return openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
}

std::vector<std::string> FileNamesIn(int folder) {
    std::vector<std::string> names;
    // The listing reads a descriptor of its own, so `folder` stays as it was.
    const int listed = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0) return names;
    DIR* dir = fdopendir(listed);
    if (!dir) {
        close(listed);
        return names;
    }
    while (const dirent* entry = readdir(dir)) {
        struct stat info;
        if (fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode))
            names.push_back(entry->d_name);
    }
    closedir(dir);
    return names;
}

bool RemoveFileIn(int folder, const char* name) { return unlinkat(folder, name, 0) == 0; }

}  // namespace plat
