// Opening the files the game reads, and replacing the one it writes. Only
// regular files open: a named pipe, a folder or a device in a data file's
// place counts as missing, where a plain open would hang on the pipe or read
// the folder as nothing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace plat {

enum class FileRead { Read, Missing, Unreadable };

// Reads the first `size` bytes (or fewer) of the file `path` into `bytes`,
// the count in `*got`. Missing: nothing there, or no regular file (a folder,
// a pipe, a device, a loop of links). Unreadable: a file may be there but
// cannot be opened or read (no permission, an I/O error); errno says why.
FileRead ReadFileStart(const char* path, void* bytes, size_t size, size_t* got);

// True when the file `name` can be made or replaced in `folder`, or written
// in place there, by this user.
bool CanKeepFileIn(const char* folder, const char* name);

// What makes two names one file: its device and inode (through links and
// /dev/fd names), or for a name with no file yet its folder's and its last
// part. A device such as /dev/null may be shared by any number of names.
struct FileKey {
    bool known = false;
    bool shareable = false;
    uint64_t device = 0, inode = 0;
    std::string missingName;  // the last part of a name with no file yet
};
FileKey KeyOfFile(const char* path);
FileKey KeyOfDescriptor(int fd);
bool SameFile(const FileKey& a, const FileKey& b);

// Opens `path` for reading as binary ("rb"), or null when it is missing,
// unreadable or not a regular file. Never blocks on a pipe.
std::FILE* OpenRegularFile(const char* path);

// True when `path` names a regular file (following links).
bool IsRegularFile(const char* path);

// Creates `path` as a new empty file open for writing (mode 0666 less the
// umask), only when nothing at all has that name: an existing file is never
// reused and a link, even a dangling one, is never followed. Gives the file
// descriptor, or -1.
int CreateNewFile(const char* path);

// Makes `bytes` the whole content of the file `path`. A link there is
// followed, and its final target is the file replaced, so a file kept on a
// shared path stays shared. The bytes go to a new file of a fresh name beside
// the target, flushed to disk and renamed over it, so that a crash or a power
// cut leaves either the old content or the new. Where no new file can be made
// or renamed there but the target itself can be written, it is rewritten in
// place, as a plain write would. False when nothing could be saved: the target
// is not a regular file, or neither way worked.
bool ReplaceFileContents(const char* path, const void* bytes, size_t size);

}  // namespace plat
