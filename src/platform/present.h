// Presenting the back buffer on the window: only a frame that differs from
// the last one presented, and again after an expose, a resize or a change of
// mode. With a graphics card SDL's renderer scales it; without one the game
// scales it itself, nearest pixel, straight into the window's own pixels;
// in the browser it goes to the page's canvas. Never included outside
// src/platform.
#pragma once
#include <cstdint>

namespace plat {

struct Display;
struct Surface;
struct Window;

// True when the window shows pictures (a window that shows nothing has its
// display draw into memory only).
bool WindowShowsPictures(const Window* window);
// The picture's size on the screen, scaled to fit with its aspect kept.
bool SetPresentedSize(Display* display, int32_t width, int32_t height);

// Chooses the way for a new display; false when the window can show nothing.
bool StartPresenting(Display* display);
void StopPresenting(Display* display);
// For a new primary surface: what presenting it needs, made once.
bool PreparePresenting(Surface* primary);
void ReleasePresenting(Surface* primary);
// Shows the back buffer unless it is what the window already shows.
void PresentBackBuffer(Surface* primary);

// Frames presented so far, for tests.
uint64_t PresentedFrameCount();
bool PresentsIntoWindowPixels(const Display* display);

// Where the 4:3 picture goes in a window: as large as fits, centred, with
// black bars on the other sides.
struct PictureLayout {
    int x = 0, y = 0, w = 0, h = 0;
};
PictureLayout LayoutPicture(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight);

}  // namespace plat
