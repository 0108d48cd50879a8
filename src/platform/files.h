// Opening the files the game reads. Only regular files open: a named pipe, a
// folder or a device in a data file's place counts as missing, where a plain
// open would hang on the pipe or read the folder as nothing.
#pragma once
#include <cstdio>

namespace plat {

// Opens `path` for reading as binary ("rb"), or null when it is missing,
// unreadable or not a regular file. Never blocks on a pipe.
std::FILE* OpenRegularFile(const char* path);

// True when `path` names a regular file (following links).
bool IsRegularFile(const char* path);

}  // namespace plat
