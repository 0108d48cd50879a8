#include "graphics/display.h"

#include <cstdio>
#include <string>

#include "core/fatal_error.h"
#include "graphics/redraw.h"
#include "platform/paths.h"
#include "session/device_calls.h"
#include "session/devices.h"
#include "session/session.h"

plat::Display* directDraw = nullptr;
plat::Surface* primarySurface = nullptr;
plat::Surface* backBuffer = nullptr;
plat::Surface* backgroundSurface = nullptr;
plat::Surface* spriteSheet = nullptr;
plat::Surface* titleSurface = nullptr;
plat::Clipper* screenClipper = nullptr;

uint32_t titleFillColor = 0;
int32_t isRgb555 = 0;
ScreenRect blitDest;
ScreenRect blitSource;

namespace {
plat::Rect ToRect(const ScreenRect& r) { return plat::Rect{r.left, r.top, r.right, r.bottom}; }
}  // namespace

// Each step that needs an object that could not be made is skipped, so only
// the failures that really happened are reported.
void SetupDisplay(plat::Window* window) {
    ForgetBackBuffer();
    directDraw = session::CreateDisplayDevice(window);
    if (!directDraw) {
        ReportFatalError("Create DirectDraw Object Failed!");
        return;
    }
    if (!session::SetExclusiveScreen(directDraw)) ReportFatalError("Set Cooperation Level Failed!");
    if (!session::SetDisplayMode(directDraw, 640, 480, 16)) ReportFatalError("Set Display Mode Failed!");
    primarySurface = session::CreatePrimarySurface(directDraw);
    if (!primarySurface) {
        ReportFatalError("Create DirectDraw Primary Surface Failed!");
        return;
    }
    backBuffer = session::GetBackBuffer(primarySurface);
    if (!backBuffer) ReportFatalError("Get Attached Surface Failed!");
}

void LoadPictures() {
    ForgetBackBuffer();  // a new picture may sit where the old one was
    backgroundSurface = LoadBitmapSurface("gfx/gfx002.dat", 640, 480);
    spriteSheet = LoadBitmapSurface("gfx/gfx001.dat", 640, 480);
    titleSurface = LoadBitmapSurface("gfx/gfx000.dat", 322, 242);
    // A screen of one colour and no word would leave the player guessing:
    // most likely the game was started outside its data folder. A window
    // says so in a box and closes; a headless run says so and goes on.
    if (directDraw && !backgroundSurface && !spriteSheet && !titleSurface) {
        std::string folder;
        const bool known = plat::CurrentFolder(&folder);
        if (known) folder = plat::JoinPath(folder, "gfx");
        const char* where = known ? folder.c_str() : "gfx";
        if (session::Options().headless) {
            std::fprintf(stderr,
                         "lopstrike: no picture could be read in %s; run the game in its data folder "
                         "(`make play` does)\n",
                         where);
            return;
        }
        // Kept: the fatal-error log points at it.
        static char text[1024];
        std::snprintf(text, sizeof text,
                      "No picture of the game could be read in %s.\n\nStart the game in its data folder: "
                      "`make play` does, as does `cd build/data && ../lopstrike` in the game's source folder.",
                      where);
        ReportFatalError(text);
    }
}

void SetupColorKeys() {
    ForgetBackBuffer();
    if (spriteSheet) SetSourceColorKey(spriteSheet);
    if (titleSurface) SetSourceColorKey(titleSurface);
}

void SetupClipper() {
    if (!backBuffer) return;
    // Blits are clipped to the full screen, so a sprite may hang over an edge, as a crate entering
    // from the top does.
    const ScreenRect screen{0, 0, 640, 480};
    screenClipper = AttachClipList(backBuffer, &screen, 1);
}

void HideSystemCursor() { session::ShowSystemCursor(false); }

void SetupTitleFill() { titleFillColor = SurfaceKeyColor(spriteSheet); }

void DetectPixelFormat() {
    // Zeroed, so without a back buffer the test below fails and 5-6-5 is assumed.
    plat::PixelFormat format{};
    if (backBuffer) plat::GetSurfacePixelFormat(backBuffer, &format);
    // Five green bits above five blue ones give 0x03E0; in 5-6-5 the green mask is 0x07E0.
    isRgb555 = format.greenMask == 0x03E0 ? 1 : 0;
}

plat::Surface* LoadBitmapSurface(const char* fileName, int32_t width, int32_t height) {
    if (!directDraw) return nullptr;
    return session::LoadBitmapFile(directDraw, fileName, width, height);
}

// Takes the top-left pixel as the key, so that pixel of a keyed picture must hold its transparent
// colour.
uint32_t SurfaceKeyColor(plat::Surface* surface) {
    uint16_t* pixels = nullptr;
    int32_t pitch = 0;
    plat::PixelFormat format{};
    if (!plat::LockSurface(surface, &pixels, &pitch, &format)) return kInvalidColor;
    uint32_t value = pixels[0];
    // Drops bits beyond the pixel's depth: at 15 bits 0xFFFF becomes 0x7FFF. The test avoids a
    // shift by 32, which is undefined.
    if (format.bitsPerPixel < 32) value &= (1u << format.bitsPerPixel) - 1;
    plat::UnlockSurface(surface);
    return value;
}

void SetSourceColorKey(plat::Surface* surface) { plat::SetSourceKey(surface, SurfaceKeyColor(surface)); }

plat::Clipper* AttachClipList(plat::Surface* surface, const ScreenRect* rects, int32_t count) {
    plat::Rect list[8];
    if (count < 0 || count > 8) return nullptr;
    ForgetBackBuffer();  // blits may now reach other pixels
    plat::Clipper* clipper = session::CreateClipper(directDraw);
    if (!clipper) return nullptr;
    for (int32_t i = 0; i < count; ++i) list[i] = ToRect(rects[i]);
    if (!plat::SetClipList(clipper, list, count) || !plat::AttachClipper(surface, clipper)) {
        plat::ReleaseClipper(clipper);
        return nullptr;
    }
    return clipper;
}

void SetBlitSource(const FrameRect& frame) {
    blitSource.left = frame.left;
    blitSource.top = frame.top;
    blitSource.right = frame.right;
    blitSource.bottom = frame.bottom;
}

void BlitSprite() {
    if (!backBuffer || !spriteSheet) return;
    // Field by field: callers have just stored them one at a time, and one
    // wide read of them would wait for the stores.
    DrawKeyedPicture(DrawnPicture{spriteSheet, blitDest.left, blitDest.top, blitDest.right, blitDest.bottom,
                                  blitSource.left, blitSource.top, blitSource.right, blitSource.bottom});
}

// The background copy: where the back buffer still holds last frame's picture
// over this same background, only what was drawn over it goes back.
void DrawBackground() {
    if (backBuffer && backgroundSurface) LayBackground(backgroundSurface, 0);
}

void FillBackBuffer() {
    if (backBuffer) LayBackground(nullptr, titleFillColor);
}

void DrawTitlePicture() {
    if (backBuffer && titleSurface) DrawKeyedPicture(DrawnPicture{titleSurface, 160, 0, 480, 240, 1, 1, 321, 241});
}

void PresentFrame() {
    SettleBackBuffer();
    if (primarySurface) session::Flip(primarySurface);
}

bool LockBackBuffer(uint16_t** pixels, int32_t* pitchBytes) {
    if (!backBuffer) return false;
    SettleBeforeWrites();
    ForgetBackBuffer();  // nothing tells what will be written
    return plat::LockSurface(backBuffer, pixels, pitchBytes, nullptr);
}

bool LockBackBufferToPlot(uint16_t** pixels, int32_t* pitchBytes) {
    if (!backBuffer) return false;
    SettleBeforeWrites();
    return plat::LockSurface(backBuffer, pixels, pitchBytes, nullptr);
}

void UnlockBackBuffer() {
    if (backBuffer) plat::UnlockSurface(backBuffer);
}

void ReleaseDisplay() {
    ForgetBackBuffer();
    plat::Surface** surfaces[] = {&spriteSheet, &titleSurface, &backgroundSurface, &primarySurface};
    for (plat::Surface** s : surfaces) {
        if (*s) session::ReleaseSurface(*s);
        *s = nullptr;
    }
    backBuffer = nullptr;  // went with the primary surface
    if (directDraw) session::ReleaseDisplayDevice(directDraw);
    directDraw = nullptr;
}
