// Where a window of the game goes: plain arithmetic, kept apart so that it
// can be checked for any screen.
#pragma once

namespace plat {

constexpr int kPictureWidth = 640, kPictureHeight = 480;
// The window manager may make the window this small; the picture then shrinks.
constexpr int kMinimumWindowWidth = 320, kMinimumWindowHeight = 240;

struct WindowPlace {
    int x = 0, y = 0, w = 0, h = 0;  // the window's inside, in desktop pixels
};
struct WindowFrame {
    int top = 0, left = 0, bottom = 0, right = 0;  // what the window manager adds
};

// The inside of the largest whole multiple of 640x480 whose frame fits in
// `area`, centred there (below 1x: the largest 4:3 that fits, kept on screen
// from its top-left corner).
WindowPlace FitWindow(const WindowPlace& area, const WindowFrame& frame);

}  // namespace plat
