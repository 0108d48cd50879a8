// The display objects themselves, shared by the display's own files; never
// included outside src/platform.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/pixels/surface.h"

// The desktop's presenting objects; the browser leaves them null.
struct SDL_Renderer;
struct SDL_Texture;

namespace plat {

struct Display {
    Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;  // one that scales on a graphics card
    bool intoWindowPixels = false;      // else the game's own scaling, into the window
    bool rgb555 = false;
    int32_t width = 640, height = 480;  // the game's only mode
};

struct Clipper {
    std::vector<Rect> rects;
};

struct Surface {
    int32_t width = 0, height = 0;
    std::vector<uint16_t> pixels;
    bool rgb555 = false;
    bool hasKey = false;
    uint16_t key = 0;
    // For each pixel, how many key pixels start there (at most 255), so that
    // keyed blits step over the clear parts of a picture. Rebuilt after any
    // lock, since the pixels may have changed.
    std::vector<uint8_t> keyRuns;
    bool keyRunsValid = false;
    Clipper* clipper = nullptr;
    bool locked = false;
    // The primary surface presents its attached back buffer.
    Surface* backBuffer = nullptr;
    SDL_Texture* texture = nullptr;   // with a renderer
    std::vector<uint16_t> presented;  // the back buffer as last presented
    Display* display = nullptr;
};

PixelFormat FormatOf(bool rgb555);

// A surface of the display's pixel format, all zero; null for a silly size.
Surface* NewSurface(Display* display, int32_t width, int32_t height);

}  // namespace plat
