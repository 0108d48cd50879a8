// Preloaded into the game by measure-frame-loop.sh and the benchmark: every
// frame tests Esc once, just before its first tick read, so the instants of
// those tests on the monotonic clock are the frames' starts. One line each, in
// nanoseconds, to the file named by LOPSTRIKE_FRAME_LOG. With
// LOPSTRIKE_PRESENT_LOG, each present the window gets (the game's own, or an
// SDL renderer's) writes a line there too: when the mouse was last read and
// when the present returned, in nanoseconds.
#include <dlfcn.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

FILE* frames = nullptr;
FILE* presents = nullptr;
bool presentsOpened = false;
uint64_t lastRead = 0;

uint64_t Now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return uint64_t(t.tv_sec) * 1000000000u + uint64_t(t.tv_nsec);
}

// Line-buffered: the game is ended by a signal.
FILE* Open(const char* variable, const char* otherwise) {
    const char* path = std::getenv(variable);
    if (!path && !otherwise) return nullptr;
    FILE* f = std::fopen(path ? path : otherwise, "w");
    if (f) setvbuf(f, nullptr, _IOLBF, 0);
    return f;
}

template <typename F>
F Real(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

void Presented() {
    const uint64_t at = Now();
    if (!presentsOpened) {
        presents = Open("LOPSTRIKE_PRESENT_LOG", nullptr);
        presentsOpened = true;
    }
    if (presents && lastRead)
        std::fprintf(presents, "%llu %llu\n", static_cast<unsigned long long>(lastRead),
                     static_cast<unsigned long long>(at));
}

}  // namespace

extern "C" const uint8_t* SDL_GetKeyboardState(int* numkeys) {
    static const auto real = Real<const uint8_t* (*)(int*)>("SDL_GetKeyboardState");
    const uint64_t at = Now();
    if (!frames) frames = Open("LOPSTRIKE_FRAME_LOG", "/dev/null");
    if (frames) std::fprintf(frames, "%llu\n", static_cast<unsigned long long>(at));
    return real(numkeys);
}

extern "C" uint32_t SDL_GetRelativeMouseState(int* x, int* y) {
    static const auto real = Real<uint32_t (*)(int*, int*)>("SDL_GetRelativeMouseState");
    lastRead = Now();
    return real(x, y);
}

extern "C" int SDL_UpdateWindowSurface(void* window) {
    static const auto real = Real<int (*)(void*)>("SDL_UpdateWindowSurface");
    const int result = real(window);
    Presented();
    return result;
}

extern "C" int SDL_UpdateWindowSurfaceRects(void* window, const void* rects, int count) {
    static const auto real = Real<int (*)(void*, const void*, int)>("SDL_UpdateWindowSurfaceRects");
    const int result = real(window, rects, count);
    Presented();
    return result;
}

extern "C" void SDL_RenderPresent(void* renderer) {
    static const auto real = Real<void (*)(void*)>("SDL_RenderPresent");
    real(renderer);
    Presented();
}
