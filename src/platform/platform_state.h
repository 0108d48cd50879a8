// State shared by the platform's own modules; never included outside src/platform.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/platform.h"

namespace plat {

struct Window {
    SDL_Window* sdlWindow = nullptr;  // null in headless runs
};

// What the script says happens in one frame.
struct ScriptFrame {
    uint32_t frame = 0;
    int64_t moveX = 0, moveY = 0;
    bool setsButtons = false;
    uint8_t buttons = 0;  // bit 0 left, bit 1 right, bit 2 middle
    bool esc = false;
    bool dump = false;
    std::vector<std::string> shots;
};

struct HeadlessState {
    uint32_t seed = 1;
    uint32_t clock = 1000;
    uint32_t step = 16;
    uint32_t frames = 0;
    bool rgb555 = false;
    std::vector<ScriptFrame> events;  // sorted by frame, one entry per frame named

    uint32_t frame = 0;            // the pass now running
    uint32_t lastDrawnFrame = 0;   // the last pass that ran a game frame
    size_t nextEvent = 0;
    const ScriptFrame* current = nullptr;  // this frame's events, if any
    int64_t pendingX = 0, pendingY = 0;    // movement not yet read
    uint8_t heldButtons = 0;
    bool overrideTick = false;
    uint32_t overrideValue = 0;
};

HeadlessState& Headless();
const ScriptFrame* HeadlessFrameEvents();

// The back buffer of the one display, for screenshots.
Surface* CurrentBackBuffer();
SDL_Window* CurrentSdlWindow();

// Writes one dump line about the frame just finished.
void WriteDumpLine();

}  // namespace plat
