// A function the page calls by name: kept by the linker and exported to the
// page's script, whichever layer defines it.
#pragma once
#include <cstddef>
#include <cstdio>

#include <emscripten.h>

#define WEB_EXPORT EMSCRIPTEN_KEEPALIVE

namespace plat {

// A stream whose writes gather in `*text` (`*size` bytes, NUL-ended) once it
// is closed, for a text handed to the page; null when there is no memory.
inline std::FILE* OpenTextInMemory(char** text, size_t* size) { return open_memstream(text, size); }

}  // namespace plat
