/*
 * Decides whether the window gets an SDL renderer or, by a null result, is left to the caller's
 * own drawing into the window's pixels. The cheap checks come first: the render driver hint, then
 * a probe for a device file, so that a renderer is often refused without being made. One that is
 * made is kept only if neither SDL's flags nor, when no driver was asked for, the OpenGL device
 * string show it drawing on the processor. Every outcome leaves its reason in the caller's text
 * buffer.
 */
#include "platform/desktop/renderer_choice.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#if defined(__linux__)
#include <dirent.h>
#include <unistd.h>
#endif

namespace plat {

namespace {

bool assumeGraphicsDevice = false;

// A graphics card is reached through a device file: without one the process
// can open, OpenGL can only draw on the processor, and making a renderer just
// to learn that costs some 50 ms of start-up (loading the driver).
bool HasGraphicsDevice() {
    if (assumeGraphicsDevice) return true;
#if defined(__linux__)
    // These two lie outside /dev/dri, so the directory scan below would not find them.
    for (const char* path : {"/dev/nvidiactl", "/dev/dxg"})
        if (access(path, R_OK | W_OK) == 0) return true;
    DIR* dir = opendir("/dev/dri");
    if (!dir) return false;
    bool found = false;
    while (const dirent* entry = readdir(dir)) {
        // Takes names such as card0 or renderD128 and passes over the rest, "." and ".." among
        // them.
        if (std::strncmp(entry->d_name, "card", 4) != 0 && std::strncmp(entry->d_name, "renderD", 7) != 0) continue;
        char path[300];
        std::snprintf(path, sizeof path, "/dev/dri/%s", entry->d_name);
        if (access(path, R_OK | W_OK) == 0) {
            found = true;
            break;
        }
    }
    closedir(dir);
    return found;
#else
    return true;
#endif
}

// The renderer string of an OpenGL renderer's context (current once SDL has
// made the renderer); empty for SDL's other backends, which do not say.
void RendererDevice(SDL_Renderer* renderer, char* device, size_t size) {
    // Each early return leaves this empty string, which the caller reads as an unknown device.
    device[0] = 0;
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return;
    if (!SDL_GL_GetCurrentContext()) return;
    using GetString = const unsigned char* (*)(unsigned);
    constexpr unsigned kGlRenderer = 0x1F01;
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* text = getString ? getString(kGlRenderer) : nullptr;
    if (text) std::snprintf(device, size, "%s", reinterpret_cast<const char*>(text));
}

}  // namespace

void AssumeGraphicsDevice(bool assume) { assumeGraphicsDevice = assume; }

bool DrawsOnProcessor(const char* device) {
    static const char* const kProcessorDrivers[] = {
        "llvmpipe", "softpipe", "swrast", "swiftshader", "gdi generic", "software rasterizer",
        "software renderer", "basic render driver", "lavapipe",
    };
    for (const char* name : kProcessorDrivers) {
        const size_t n = std::strlen(name);
        // Tries the name at every position, ignoring case, so "Mesa LLVMpipe" matches at its sixth
        // character. An empty device never enters the loop and gives false.
        for (const char* at = device; *at; ++at)
            if (SDL_strncasecmp(at, name, n) == 0) return true;
    }
    return false;
}

SDL_Renderer* ChooseRenderer(SDL_Window* window, Uint32 flags, char* way, size_t waySize) {
    const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    // An empty hint counts as none, so the device probe still applies.
    if (asked && !*asked) asked = nullptr;
    if (asked && SDL_strcasecmp(asked, "software") == 0) {
        std::snprintf(way, waySize, "own (SDL_RENDER_DRIVER=software asks for it)");
        return nullptr;
    }
    if (!asked && !HasGraphicsDevice()) {
        std::snprintf(way, waySize, "own (no graphics device: OpenGL would draw on the processor)");
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, flags);
    SDL_RendererInfo info;
    if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0) {
        std::snprintf(way, waySize, "own (SDL made no renderer: %s)", SDL_GetError());
        if (renderer) SDL_DestroyRenderer(renderer);
        return nullptr;
    }
    char device[200];
    RendererDevice(renderer, device, sizeof device);
    const char* on = device[0] ? " on " : "";
    // Tested even when a driver was asked for; the device string below is not, so an asked OpenGL
    // may draw on the processor.
    if (info.flags & SDL_RENDERER_SOFTWARE) {
        std::snprintf(way, waySize, "own (SDL's renderer is its software one)");
    } else if (!asked && DrawsOnProcessor(device)) {
        std::snprintf(way, waySize, "own (SDL's %s renderer would draw on the processor, on %s)", info.name, device);
    } else {
        std::snprintf(way, waySize, "%s%s%s%s", info.name, on, device,
                      asked ? ", as SDL_RENDER_DRIVER asks" : "");
        // The caller now owns the renderer; StopPresenting destroys it.
        return renderer;
    }
    // Only the two refusals above get here, with their text already written while the renderer
    // existed.
    SDL_DestroyRenderer(renderer);
    return nullptr;
}

}  // namespace plat
