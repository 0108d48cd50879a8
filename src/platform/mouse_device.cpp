/*
 * Fills mouse readings from the script, from SDL or from a source that replaces both. There is one
 * device, which must be opened and then acquired before ReadMouseDevice returns true.
 */
#include "platform/mouse_device.h"

#include <SDL.h>

#include "platform/platform_state.h"
#include "platform/recorder.h"

namespace plat {

struct MouseDevice {
    bool acquired = false;
};

namespace {
MouseDevice theMouse;
bool mouseOpen = false;
MouseSource mouseSource = nullptr;

void ReadScriptedMouse(MouseReading* reading) {
    HeadlessState& h = Headless();
    // The pending movement can exceed 32 bits: 3000000000 is cut to 2147483647 and the rest is
    // dropped.
    auto clampCount = [](int64_t v) {
        return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
    };
    reading->dx = clampCount(h.pendingX);
    reading->dy = clampCount(h.pendingY);
    // Movement is used up by a reading, while held buttons stay for the next one.
    h.pendingX = h.pendingY = 0;
    if (h.heldButtons & 1) reading->buttons[0] = 0x80;
    if (h.heldButtons & 2) reading->buttons[1] = 0x80;
    if (h.heldButtons & 4) reading->buttons[2] = 0x80;
}

void ReadRealMouse(MouseReading* reading) {
    // SDL updates its mouse state only when events are pumped.
    SDL_PumpEvents();
    int dx = 0, dy = 0;
    Uint32 mask = SDL_GetRelativeMouseState(&dx, &dy);
    reading->dx = dx;
    reading->dy = dy;
    if (mask & SDL_BUTTON_LMASK) reading->buttons[0] = 0x80;
    if (mask & SDL_BUTTON_RMASK) reading->buttons[1] = 0x80;
    if (mask & SDL_BUTTON_MMASK) reading->buttons[2] = 0x80;
}

}  // namespace

void SetMouseSource(MouseSource source) { mouseSource = source; }

bool StartInputSystem() { return !StepFails("input"); }

MouseDevice* OpenMouseDevice() {
    if (StepFails("mouse")) return nullptr;
    mouseOpen = true;
    // Opening again also clears the acquired mark, so AcquireMouse has to follow.
    theMouse = MouseDevice{};
    return &theMouse;
}

bool SetMouseBackgroundAccess(MouseDevice* device) { return device && !StepFails("mouse-access"); }
bool SetMouseRelativeFormat(MouseDevice* device) { return device && !StepFails("mouse-format"); }

bool AcquireMouse(MouseDevice* device) {
    if (!device || StepFails("mouse-acquire")) return false;
    if (!IsHeadless()) {
        SDL_SetRelativeMouseMode(SDL_TRUE);
        int ignoredX, ignoredY;
        SDL_GetRelativeMouseState(&ignoredX, &ignoredY);  // forget movement made before
    }
    device->acquired = true;
    return true;
}

bool ReadMouseDevice(MouseDevice* device, MouseReading* reading) {
    *reading = MouseReading{};
    if (!device || !device->acquired) return false;
    // This covers replays too, so a replay in a window takes its movement from the recording.
    if (IsScripted()) ReadScriptedMouse(reading);
    else ReadRealMouse(reading);
    // The stand-in's hand replaces the mouse's; the mouse is still drained so
    // that its movement does not pile up.
    if (mouseSource) {
        *reading = MouseReading{};
        mouseSource(reading);
    }
    // Recorded last, so the recording holds exactly what the caller receives.
    RecordMouseReading(*reading);
    return true;
}

void UnacquireMouse(MouseDevice* device) {
    if (!device) return;
    // Relative mode is ended only if the device was acquired.
    if (!IsHeadless() && device->acquired) SDL_SetRelativeMouseMode(SDL_FALSE);
    device->acquired = false;
}

void CloseMouseDevice(MouseDevice* device) {
    if (device == &theMouse) mouseOpen = false;
}

}  // namespace plat
