// Preloaded into the game by measure-frame-loop.sh: every frame tests Esc once,
// just before its first tick read, so the instants of those tests on the
// monotonic clock are the frames' starts. One line each, in nanoseconds, to
// the file named by LOPSTRIKE_FRAME_LOG.
#include <dlfcn.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
FILE* out = nullptr;
}  // namespace

extern "C" const uint8_t* SDL_GetKeyboardState(int* numkeys) {
    using Real = const uint8_t* (*)(int*);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "SDL_GetKeyboardState"));
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    if (!out) {
        const char* path = std::getenv("LOPSTRIKE_FRAME_LOG");
        out = std::fopen(path ? path : "/dev/null", "w");
        if (out) setvbuf(out, nullptr, _IOLBF, 0);  // the game is ended by a signal
    }
    if (out)
        std::fprintf(out, "%llu\n",
                     static_cast<unsigned long long>(uint64_t(t.tv_sec) * 1000000000u + uint64_t(t.tv_nsec)));
    return real(numkeys);
}
