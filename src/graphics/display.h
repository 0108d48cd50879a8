// Graphics: the display objects, the three pictures and the drawing
// operations every drawing part of the game uses, over the platform's display.
// Set-up failures go to core's fatal-error report; nothing here knows the game.
#pragma once
#include <cstdint>

#include "platform/display.h"

// Field order left, top, right, bottom: back-buffer pixels, right and bottom
// exclusive.
struct ScreenRect {
    int32_t left, top, right, bottom;
};

// A picture's rectangle on the sprite sheet as the frame tables store it.
// Field order top, left, bottom, right (not ScreenRect's); bottom and right
// exclusive.
struct FrameRect {
    int32_t top, left, bottom, right;
};

extern plat::Display* directDraw;
extern plat::Surface* primarySurface;
extern plat::Surface* backBuffer;
extern plat::Surface* backgroundSurface;
extern plat::Surface* spriteSheet;
extern plat::Surface* titleSurface;
extern plat::Clipper* screenClipper;  // cuts every blit into the back buffer to the screen

extern uint32_t titleFillColor;  // the sprite sheet's key colour
extern int32_t isRgb555;         // 1 when the back buffer holds 5-5-5 pixels

// Filled by the caller right before each blit.
extern ScreenRect blitDest;
extern ScreenRect blitSource;

constexpr uint32_t kInvalidColor = 0xFFFFFFFFu;

// Set-up steps, each reporting its own failure.
void SetupDisplay(plat::Window* window);  // device, cooperation, mode, primary, back buffer
void LoadPictures();       // background, sprite sheet, title picture
void SetupColorKeys();     // sprite sheet, then title picture
void SetupClipper();
void HideSystemCursor();
void SetupTitleFill();     // titleFillColor from the sprite sheet's key
void DetectPixelFormat();  // isRgb555

plat::Surface* LoadBitmapSurface(const char* fileName, int32_t width, int32_t height);
uint32_t SurfaceKeyColor(plat::Surface* surface);
void SetSourceColorKey(plat::Surface* surface);
plat::Clipper* AttachClipList(plat::Surface* surface, const ScreenRect* rects, int32_t count);

// blitSource from a frame-table entry.
void SetBlitSource(const FrameRect& frame);
void BlitSprite();
void DrawBackground();
void FillBackBuffer();
void DrawTitlePicture();
void PresentFrame();
// The back buffer's pixels for direct writes; false when it can't be locked.
bool LockBackBuffer(uint16_t** pixels, int32_t* pitchBytes);
// The same for single pixels, each announced with NotePlottedPixel as it is
// written, so that the next background can still put back only what was drawn
// (graphics/redraw.h).
bool LockBackBufferToPlot(uint16_t** pixels, int32_t* pitchBytes);
void NotePlottedPixel(int32_t x, int32_t y);
void UnlockBackBuffer();
void ReleaseDisplay();
