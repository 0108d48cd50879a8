// Writing a file in place, by its descriptor, on both machines: what the
// recording of a game is kept with, each frame written over the count that
// ended the file before.
#pragma once
#include <cstddef>
#include <cstdint>

namespace plat {

// Opens `path` for writing, made if missing and emptied if not, never
// blocking on a pipe. -1 when it cannot be (errno says why), or, with
// `*notRegular` set, when something other than a regular file has the name.
int OpenFileToRewrite(const char* path, bool* notRegular);

// Writes all `n` bytes at offset `at`, again when a signal breaks in; false
// when that fails (errno says why: ENOSPC when nothing more would go).
bool WriteFileAt(int fd, const void* bytes, size_t n, int64_t at);
// Cuts or extends the file to `length` bytes.
bool SetFileLength(int fd, int64_t length);
// False when the close says an earlier write failed (errno says why).
bool CloseFileDescriptor(int fd);

}  // namespace plat
