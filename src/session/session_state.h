// State shared by the session's own modules; never included outside src/session.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "session/session.h"

namespace session {

// What the script says happens in one frame.
struct ScriptFrame {
    uint32_t frame = 0;
    int64_t moveX = 0, moveY = 0;
    bool setsButtons = false;
    uint8_t buttons = 0;  // bit 0 left, bit 1 right, bit 2 middle
    bool esc = false;
    bool dump = false;
    std::vector<std::string> shots;
    std::vector<uint32_t> ticks;  // tick counts read during the frame, in order
};

struct HeadlessState {
    uint32_t seed = 1;
    uint32_t clock = 1000;
    uint32_t step = 16;
    uint64_t frames = 0;  // the last frame to run; one past 2^32 - 1 is possible
    bool rgb555 = false;
    bool autoplay = false;
    std::vector<std::string> failedSteps;  // `fail NAME`: as in the recorded session
    std::vector<ScriptFrame> events;  // sorted by frame, one entry per frame named

    uint32_t frame = 0;            // the pass now running
    uint32_t lastDrawnFrame = 0;   // the last pass that ran a game frame
    size_t nextEvent = 0;
    const ScriptFrame* current = nullptr;  // this frame's events, if any
    int64_t pendingX = 0, pendingY = 0;    // movement not yet read
    uint8_t heldButtons = 0;
    bool overrideTick = false;
    uint32_t overrideValue = 0;

    // Tick reads of the frame now running (live runs too), for the recorder
    // and the dump: the first read of the latest frame that read the clock.
    uint32_t readsThisFrame = 0;
    uint32_t firstTickFrame = 0;
    uint32_t firstTick = 0;

    // Replays keep their recorded speed: the real clock at a chosen frame's
    // first tick.
    bool replayPaced = false;
    uint32_t replayBaseTick = 0;
    uint32_t replayBaseReal = 0;
};

HeadlessState& Headless();
// The script's events for a frame, if it names that frame.
const ScriptFrame* ScriptFrameFor(uint32_t frame);

bool IsHeadless();
// Time, mouse, Esc, seed and the frame count come from a script: headless
// runs and replays in the window.
bool IsScripted();
bool IsReplaying();
// The plain virtual clock of a frame: clock + (frame - 1) * step.
uint32_t PlainClockForFrame(uint32_t frame);

// Writes one dump line about the frame just finished.
void WriteDumpLine();
// Writes the back buffer to `path` (`at F shot`); a failure is said once.
void TakeScreenshot(const std::string& path);

// Chooses the sources of ticks, mouse and Esc for the launch options.
void ChooseInputs();

}  // namespace session
