/*
 * Shows the primary surface's back buffer on the window, either as a texture through SDL's
 * renderer or converted and scaled here into the window surface. StartPresenting picks the way for
 * a display, PreparePresenting then makes what a primary surface needs, and PresentBackBuffer runs
 * for each frame. A copy of the last frame shown lets unchanged frames be dropped, unless
 * presentAgain forces one out. The colour and scaling tables are shared by the whole module and
 * rebuilt when the window's format or size changes.
 */
#include "platform/present.h"

#include <cstring>
#include <vector>

#include "platform/display_objects.h"
#include "platform/platform_state.h"
#include "platform/window_events.h"

namespace plat {

namespace {

// Bounds the column and row tables below; PresentIntoWindowPixels turns away larger windows before
// LayOut could write past them.
constexpr int kMaxSide = 16384;

bool presentAgain = true;
uint64_t presentedFrames = 0;

// The software way: the back buffer converted through a table of every
// 16-bit colour and scaled by nearest pixel into the window's pixels.
struct WindowPixels {
    int windowW = 0, windowH = 0;
    Uint32 format = SDL_PIXELFORMAT_UNKNOWN;
    bool rgb555 = false;
    PictureLayout layout;
    uint32_t colors[65536];
    uint16_t sourceColumn[kMaxSide];  // for each column of the picture on the window
    uint16_t sourceRow[kMaxSide];
    std::vector<uint32_t> row;  // one converted row of the back buffer
};
// The colours take 256 KiB and the two index tables 64 KiB, so this is static and not on the
// stack.
WindowPixels windowPixels;

Uint32 GameFormat(bool rgb555) { return rgb555 ? SDL_PIXELFORMAT_RGB555 : SDL_PIXELFORMAT_RGB565; }

// A renderer whose info cannot be read counts as not software and is kept.
bool IsSoftwareRenderer(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

bool SoftwareAsked() {
    const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    return driver && SDL_strcasecmp(driver, "software") == 0;
}

// SDL's own conversion, once for every colour.
void BuildColorTable(Uint32 format, bool rgb555) {
    uint16_t ramp[1024];
    // 64 batches of 1024 colours; each start is also the batch's place in the table, so a 16-bit
    // pixel indexes its own converted colour.
    for (int start = 0; start < 65536; start += 1024) {
        for (int i = 0; i < 1024; ++i) ramp[i] = uint16_t(start + i);
        SDL_ConvertPixels(1024, 1, GameFormat(rgb555), ramp, int(sizeof ramp), format,
                          windowPixels.colors + start, 1024 * 4);
    }
}

void LayOut(int windowW, int windowH, int pictureW, int pictureH) {
    WindowPixels& p = windowPixels;
    p.windowW = windowW;
    p.windowH = windowH;
    p.layout = LayoutPicture(windowW, windowH, pictureW, pictureH);
    // Each window pixel shows the picture pixel under its centre.
    for (int x = 0; x < p.layout.w; ++x) p.sourceColumn[x] = uint16_t((2 * x + 1) * pictureW / (2 * p.layout.w));
    // For 480 picture rows on 720 window rows, y = 0, 1, 2, 3 give 480/1440, 1440/1440, 2400/1440
    // and 3360/1440, that is rows 0, 1, 1, 2. Sampling at the centre keeps the last index below
    // pictureH.
    for (int y = 0; y < p.layout.h; ++y) p.sourceRow[y] = uint16_t((2 * y + 1) * pictureH / (2 * p.layout.h));
}

// One row of the back buffer, converted and widened `scale` times.
template <int scale>
void WidenRow(const uint16_t* in, int width, uint32_t* out) {
    const uint32_t* colors = windowPixels.colors;
    for (int x = 0; x < width; ++x) {
        const uint32_t c = colors[in[x]];
        for (int k = 0; k < scale; ++k) out[scale * x + k] = c;
    }
}

// Any other width: through the table of source columns.
void StretchRow(const uint16_t* in, int width, uint32_t* out) {
    const WindowPixels& p = windowPixels;
    uint32_t* row = windowPixels.row.data();
    // Converts the whole source row first, so that a column shown several times is looked up in
    // the colour table once.
    for (int x = 0; x < width; ++x) row[x] = p.colors[in[x]];
    for (int x = 0; x < p.layout.w; ++x) out[x] = row[p.sourceColumn[x]];
}

void ScaleInto(const Surface* back, SDL_Surface* target) {
    const WindowPixels& p = windowPixels;
    // A 640 wide picture laid out 1280 wide gives 2 and takes WidenRow; at 960 the remainder is
    // 320, so scale is 0 and StretchRow does it. Whole scales above 3 go there too.
    const int scale = p.layout.w % back->width == 0 ? p.layout.w / back->width : 0;
    const uint32_t* previous = nullptr;
    int previousSource = -1;
    for (int y = 0; y < p.layout.h; ++y) {
        auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target->pixels) +
                                                size_t(p.layout.y + y) * size_t(target->pitch)) + p.layout.x;
        const int source = p.sourceRow[y];
        const uint16_t* in = back->pixels.data() + size_t(source) * size_t(back->width);
        // When enlarging, neighbouring window rows often share a source row; the finished row
        // above is copied instead of converted again.
        if (source == previousSource) std::memcpy(out, previous, size_t(p.layout.w) * 4);
        else if (scale == 1) WidenRow<1>(in, back->width, out);
        else if (scale == 2) WidenRow<2>(in, back->width, out);
        else if (scale == 3) WidenRow<3>(in, back->width, out);
        else StretchRow(in, back->width, out);
        previous = out;
        previousSource = source;
    }
}

void PresentIntoWindowPixels(Surface* primary) {
    const Surface* back = primary->backBuffer;
    SDL_Window* window = primary->display->window->sdlWindow;
    SDL_Surface* target = SDL_GetWindowSurface(window);
    // The tables hold 32-bit colours, so only a window surface of 4 bytes a pixel can be written.
    if (!target || !target->pixels || target->format->BytesPerPixel != 4 || target->w > kMaxSide ||
        target->h > kMaxSide)
        return;
    WindowPixels& p = windowPixels;
    bool whole = presentAgain;
    // PreparePresenting resets the stored format to unknown, so the first frame after it comes
    // through here.
    if (target->format->format != p.format || back->rgb555 != p.rgb555) {
        BuildColorTable(target->format->format, back->rgb555);
        p.format = target->format->format;
        p.rgb555 = back->rgb555;
        whole = true;
    }
    // Only the window's size is compared, not the picture's; a new picture size is noticed because
    // PreparePresenting zeroes the stored window size.
    if (target->w != p.windowW || target->h != p.windowH) {
        LayOut(target->w, target->h, back->width, back->height);
        whole = true;
    }
    // Blackens the bars. On other frames they are left as they are, since ScaleInto writes only
    // inside the picture's rectangle.
    if (whole) SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
    ScaleInto(back, target);
    if (whole) {
        SDL_UpdateWindowSurface(window);
    } else {
        const SDL_Rect picture{p.layout.x, p.layout.y, p.layout.w, p.layout.h};
        SDL_UpdateWindowSurfaceRects(window, &picture, 1);
    }
}

void PresentWithRenderer(Surface* primary) {
    const Surface* back = primary->backBuffer;
    SDL_Renderer* renderer = primary->display->renderer;
    SDL_UpdateTexture(primary->texture, nullptr, back->pixels.data(), back->width * 2);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    // The clear covers the bars too; the copy with null rectangles fills the logical size set by
    // SetPresentedSize.
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, primary->texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
}

}  // namespace

// Compares the two aspects by cross-multiplying in 64 bits, with no rounding. A 640x480 picture in
// a 1920x1080 window: 921600 > 691200, so the height limits; h = 1080, w = 1080 * 640 / 480 =
// 1440, x = 240, y = 0. Picture sizes must not be zero.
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

// Without a renderer there is nothing to set: LayOut fits the picture itself.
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
    // At default priority the hint gives way to a value the user set in the environment.
    if (driver && SDL_strcmp(driver, "x11") == 0)
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    if (!SoftwareAsked()) {
        // The game counts its speed in frames: wait for the display only where it
        // refreshes at about 60 Hz; elsewhere the 15 ms frame floor paces alone.
        Uint32 flags = 0;
        SDL_DisplayMode mode;
        if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate >= 59 && mode.refresh_rate <= 61)
            flags |= SDL_RENDERER_PRESENTVSYNC;
        display->renderer = SDL_CreateRenderer(window, -1, flags);
        KeepWindowResizable(window);
        // A software renderer is dropped for the direct way below. It must be destroyed first,
        // because SDL does not allow a window surface and a renderer on the same window.
        if (display->renderer && IsSoftwareRenderer(display->renderer)) {
            SDL_DestroyRenderer(display->renderer);
            display->renderer = nullptr;
        }
    }
    // Still null here when software was asked for, creation failed or the renderer was dropped.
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
    // Returns before the copy of the last frame is sized; PresentBackBuffer leaves on the same
    // condition.
    if (!display->renderer && !display->intoWindowPixels) return true;  // a display in memory
    if (display->renderer) {
        primary->texture = SDL_CreateTexture(display->renderer, GameFormat(display->rgb555),
                                             SDL_TEXTUREACCESS_STREAMING, display->width, display->height);
        if (!primary->texture) return false;
    } else {
        windowPixels.row.assign(size_t(display->width), 0);
        // Impossible values that make the next frame rebuild both the layout and the colour table.
        windowPixels.windowW = windowPixels.windowH = 0;
        windowPixels.format = SDL_PIXELFORMAT_UNKNOWN;
    }
    primary->presented.assign(size_t(display->width) * size_t(display->height), 0);
    // The copy starts as zeros, which an all-zero first frame would match; the flag gets that
    // frame shown as well.
    presentAgain = true;
    return true;
}

// SDL frees a renderer's textures along with it, so call this before StopPresenting.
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
    // Both the compare and the copy below rely on equal sizes.
    if (primary->presented.size() != back.size()) return;
    const size_t bytes = back.size() * sizeof(uint16_t);
    if (!presentAgain && std::memcmp(primary->presented.data(), back.data(), bytes) == 0) return;
    std::memcpy(primary->presented.data(), back.data(), bytes);
    ++presentedFrames;
    if (display->renderer) PresentWithRenderer(primary);
    else PresentIntoWindowPixels(primary);
    // Cleared only after presenting, because PresentIntoWindowPixels reads it to decide whether to
    // repaint the bars.
    presentAgain = false;
}

}  // namespace plat
