#include "platform/present.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/pixels/display_objects.h"
#include "platform/desktop/platform_state.h"
#include "platform/pixels/present_rows.h"
#include "platform/pixels/present_tiles.h"
#include "platform/desktop/renderer_choice.h"
#include "platform/desktop/window_events.h"

namespace plat {

namespace {

constexpr int kMaxSide = 16384;

bool presentAgain = true;
uint64_t presentedFrames = 0;

// The game's own way: the back buffer's colours widened (on the processor's
// vectors where it can) and scaled by nearest pixel into the window's pixels.
// Only the tiles that changed since the last present are converted and
// handed to the window, a run of neighbouring tiles at a time.
struct WindowPixels {
    int windowW = 0, windowH = 0;
    Uint32 format = SDL_PIXELFORMAT_UNKNOWN;
    bool rgb555 = false;
    const void* shown = nullptr;  // the window's pixels last presented into
    PictureLayout layout;
    int scale = 0;  // a whole multiple of the picture up to 3, else 0
    ScreenColors colors;
    uint16_t sourceColumn[kMaxSide];  // for each column of the picture on the window
    uint16_t sourceRow[kMaxSide];
    uint16_t firstColumn[kMaxSide + 1];  // for each column of the picture, its first on the window
    uint16_t firstRow[kMaxSide + 1];
    ChangedTiles tiles;
    SDL_Rect rects[kMaxTileRuns];
    std::vector<uint32_t> row;  // one converted row of the back buffer
};
WindowPixels windowPixels;

Uint32 GameFormat(bool rgb555) { return rgb555 ? SDL_PIXELFORMAT_RGB555 : SDL_PIXELFORMAT_RGB565; }

// SDL's own conversion, once for every colour; the vector paths must match it.
void BuildColors(Uint32 format, bool rgb555) {
    ScreenColors& c = windowPixels.colors;
    uint16_t ramp[1024];
    for (int start = 0; start < 65536; start += 1024) {
        for (int i = 0; i < 1024; ++i) ramp[i] = uint16_t(start + i);
        SDL_ConvertPixels(1024, 1, GameFormat(rgb555), ramp, int(sizeof ramp), format, c.table + start, 1024 * 4);
    }
    int bpp = 0;
    Uint32 r = 0, g = 0, b = 0, a = 0;
    if (SDL_PixelFormatEnumToMasks(format, &bpp, &r, &g, &b, &a) && bpp == 32)
        FindColorComputation(&c, rgb555, r, g, b);
    else
        c.computed = false;
}

void LayOut(int windowW, int windowH, int pictureW, int pictureH) {
    WindowPixels& p = windowPixels;
    p.windowW = windowW;
    p.windowH = windowH;
    p.layout = LayoutPicture(windowW, windowH, pictureW, pictureH);
    const int whole = p.layout.w / pictureW;
    p.scale = whole >= 1 && whole <= 3 && p.layout.w == whole * pictureW && p.layout.h == whole * pictureH ? whole : 0;
    // Each window pixel shows the picture pixel under its centre.
    for (int x = 0; x < p.layout.w; ++x) p.sourceColumn[x] = uint16_t((2 * x + 1) * pictureW / (2 * p.layout.w));
    for (int y = 0; y < p.layout.h; ++y) p.sourceRow[y] = uint16_t((2 * y + 1) * pictureH / (2 * p.layout.h));
    for (int x = p.layout.w - 1, at = pictureW; at >= 0; --at) {
        while (x >= 0 && p.sourceColumn[x] >= at) --x;
        p.firstColumn[at] = uint16_t(x + 1);
    }
    for (int y = p.layout.h - 1, at = pictureH; at >= 0; --at) {
        while (y >= 0 && p.sourceRow[y] >= at) --y;
        p.firstRow[at] = uint16_t(y + 1);
    }
}

// The window's rows for picture rows [top, bottom), columns [first, last] of
// the picture.
void ScaleInto(const Surface* back, SDL_Surface* target, int top, int bottom, int first, int last) {
    const WindowPixels& p = windowPixels;
    const PixelPath path = CurrentPixelPath();
    const int left = p.firstColumn[first], right = p.firstColumn[last + 1];
    const uint32_t* previous = nullptr;
    int previousSource = -1;
    for (int y = p.firstRow[top]; y < p.firstRow[bottom]; ++y) {
        auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target->pixels) +
                                                size_t(p.layout.y + y) * size_t(target->pitch)) + p.layout.x;
        const int source = p.sourceRow[y];
        const uint16_t* in = back->pixels.data() + size_t(source) * size_t(back->width);
        if (source == previousSource) {
            std::memcpy(out + left, previous + left, size_t(right - left) * 4);  // rows doubled by copy
        } else if (p.scale) {
            WidenPixels(path, p.colors, in + first, last - first + 1, p.scale, out + left);
        } else {
            // Any other size: through the table of source columns.
            uint32_t* row = windowPixels.row.data();
            WidenPixels(path, p.colors, in + first, last - first + 1, 1, row + first);
            for (int x = left; x < right; ++x) out[x] = row[p.sourceColumn[x]];
        }
        previous = out;
        previousSource = source;
    }
}

// False when the window has no pixels to present into.
bool PresentIntoWindowPixels(Surface* primary) {
    const Surface* back = primary->backBuffer;
    SDL_Window* window = primary->display->window->sdlWindow;
    SDL_Surface* target = SDL_GetWindowSurface(window);
    if (!target || !target->pixels || target->format->BytesPerPixel != 4 || target->w > kMaxSide ||
        target->h > kMaxSide)
        return false;
    WindowPixels& p = windowPixels;
    bool whole = presentAgain || target->pixels != p.shown;
    if (target->format->format != p.format || back->rgb555 != p.rgb555) {
        BuildColors(target->format->format, back->rgb555);
        p.format = target->format->format;
        p.rgb555 = back->rgb555;
        whole = true;
    }
    if (target->w != p.windowW || target->h != p.windowH) {
        LayOut(target->w, target->h, back->width, back->height);
        whole = true;
    }
    uint16_t* presented = primary->presented.data();
    if (!whole && !FitsInTiles(back->width, back->height)) {
        if (std::memcmp(presented, back->pixels.data(), back->pixels.size() * 2) == 0) return true;
        whole = true;
    }
    if (whole) {
        std::memcpy(presented, back->pixels.data(), back->pixels.size() * 2);
        ++presentedFrames;
        p.shown = target->pixels;
        SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
        ScaleInto(back, target, 0, back->height, 0, back->width - 1);
        SDL_UpdateWindowSurface(window);
        return true;
    }
    if (!NoteChangedTiles(&p.tiles, back->pixels.data(), presented, back->width, back->height)) return true;
    ++presentedFrames;
    int rects = 0;
    ForEachRun(p.tiles, back->width, back->height, [&](const TileRun& run) {
        ScaleInto(back, target, run.top, run.bottom, run.left, run.right - 1);
        const int left = p.firstColumn[run.left], right = p.firstColumn[run.right];
        const int top = p.firstRow[run.top], bottom = p.firstRow[run.bottom];
        if (right > left && bottom > top)
            p.rects[rects++] = SDL_Rect{p.layout.x + left, p.layout.y + top, right - left, bottom - top};
    });
    if (rects > 0) SDL_UpdateWindowSurfaceRects(window, p.rects, rects);
    return true;
}

void PresentWithRenderer(Surface* primary) {
    const Surface* back = primary->backBuffer;
    SDL_Renderer* renderer = primary->display->renderer;
    SDL_UpdateTexture(primary->texture, nullptr, back->pixels.data(), back->width * 2);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, primary->texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
}

}  // namespace

PictureLayout LayoutPicture(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight) {
    PictureLayout l;
    if (int64_t(windowWidth) * pictureHeight <= int64_t(windowHeight) * pictureWidth) {
        l.w = windowWidth;
        l.h = int(int64_t(windowWidth) * pictureHeight / pictureWidth);
    } else {
        l.h = windowHeight;
        l.w = int(int64_t(windowHeight) * pictureWidth / pictureHeight);
    }
    l.x = (windowWidth - l.w) / 2;
    l.y = (windowHeight - l.h) / 2;
    return l;
}

void PresentAgain() { presentAgain = true; }
uint64_t PresentedFrameCount() { return presentedFrames; }

bool WindowShowsPictures(const Window* window) { return window && window->sdlWindow; }

bool SetPresentedSize(Display* display, int32_t width, int32_t height) {
    // Scaled to fit with its aspect kept: letterboxed, nearest pixel.
    return !display->renderer || SDL_RenderSetLogicalSize(display->renderer, width, height) == 0;
}

bool PresentsIntoWindowPixels(const Display* display) { return display && display->intoWindowPixels; }

bool StartPresenting(Display* display) {
    SDL_Window* window = display->window->sdlWindow;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // X shows the window's pixels from shared memory; copying them through
    // OpenGL first only adds work where OpenGL itself runs on the processor.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && SDL_strcmp(driver, "x11") == 0)
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    // The game counts its speed in frames: wait for the display only where it
    // refreshes at about 60 Hz; elsewhere the 15 ms frame floor paces alone.
    Uint32 flags = 0;
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate >= 59 && mode.refresh_rate <= 61)
        flags |= SDL_RENDERER_PRESENTVSYNC;
    char way[400];
    display->renderer = ChooseRenderer(window, flags, way, sizeof way);
    KeepWindowResizable(window);  // a renderer made, even one let go, makes SDL's window anew
    if (Verbose()) std::fprintf(stderr, "lopstrike: renderer: %s\n", way);
    if (display->renderer) return true;
    SDL_Surface* target = SDL_GetWindowSurface(window);
    display->intoWindowPixels = target && target->format->BytesPerPixel == 4;
    return display->intoWindowPixels;
}

void StopPresenting(Display* display) {
    if (display->renderer) SDL_DestroyRenderer(display->renderer);
    display->renderer = nullptr;
    display->intoWindowPixels = false;
}

bool PreparePresenting(Surface* primary) {
    Display* display = primary->display;
    if (!display->renderer && !display->intoWindowPixels) return true;  // a display in memory
    if (display->renderer) {
        primary->texture = SDL_CreateTexture(display->renderer, GameFormat(display->rgb555),
                                             SDL_TEXTUREACCESS_STREAMING, display->width, display->height);
        if (!primary->texture) return false;
    } else {
        windowPixels.row.assign(size_t(display->width), 0);
        windowPixels.windowW = windowPixels.windowH = 0;
        windowPixels.format = SDL_PIXELFORMAT_UNKNOWN;
    }
    primary->presented.assign(size_t(display->width) * size_t(display->height), 0);
    presentAgain = true;
    return true;
}

void ReleasePresenting(Surface* primary) {
    if (primary->texture) SDL_DestroyTexture(primary->texture);
    primary->texture = nullptr;
}

void PresentBackBuffer(Surface* primary) {
    Display* display = primary->display;
    if (!display->renderer && !display->intoWindowPixels) return;
    // What is on the screen stays there until the window is exposed or
    // resized: an unchanged frame is not presented again.
    const std::vector<uint16_t>& back = primary->backBuffer->pixels;
    if (primary->presented.size() != back.size()) return;
    if (display->intoWindowPixels) {
        if (PresentIntoWindowPixels(primary)) presentAgain = false;
        return;
    }
    const size_t bytes = back.size() * sizeof(uint16_t);
    if (!presentAgain && std::memcmp(primary->presented.data(), back.data(), bytes) == 0) return;
    std::memcpy(primary->presented.data(), back.data(), bytes);
    ++presentedFrames;
    PresentWithRenderer(primary);
    presentAgain = false;
}

}  // namespace plat
