// Opening the files the game reads, and replacing the one it writes. Only
// regular files open: a named pipe, a folder or a device in a data file's
// place counts as missing, where a plain open would hang on the pipe or read
// the folder as nothing.
#pragma once
#include <cstddef>
#include <cstdio>

namespace plat {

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
