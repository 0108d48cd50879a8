/*
 * Opens the mouse through the session calls, turns each relative reading into button state and a
 * clamped crosshair position, and closes the device again. SetupMouse fills the shared mouseDevice
 * that UpdateMouse and ReleaseMouse hand on. Each update replaces mouseState but adds its movement
 * to the crosshair, so the position carries over between calls.
 */
#include "input/mouse.h"

#include "core/fatal_error.h"
#include "session/device_calls.h"
#include "session/devices.h"
#include "session/inputs.h"

plat::MouseDevice* mouseDevice = nullptr;
MouseState mouseState;
int32_t crosshairX = 320, crosshairY = 240;
int32_t aimX = 304, aimY = 240;

// Each step reports its own failure; none is tried on a device that is absent.
void SetupMouse() {
    const bool inputReady = session::StartInputSystem();
    if (!inputReady) {
        ReportFatalError("Create DirectInput Object Failed!");
        return;
    }
    mouseDevice = session::OpenMouseDevice();
    if (!mouseDevice) {
        ReportFatalError("Create Device SysMouse Failed!");
        return;
    }
    // Unlike the two failures above, a failure here does not return early, so the steps after it
    // are still attempted.
    if (!session::SetMouseBackgroundAccess(mouseDevice)) ReportFatalError("Set Cooperation Level SysMouse Failed!");
    if (!session::SetMouseRelativeFormat(mouseDevice)) ReportFatalError("DirectInput Set Data Format Failed!");
    if (!session::AcquireMouse(mouseDevice)) ReportFatalError("DirectInput Acquire SysMouse Failed!");
}

void UpdateMouse(bool holdPointer) {
    session::HoldPointer(mouseDevice, holdPointer);
    // A failed reading counts as no movement and no button held.
    plat::MouseReading reading;
    session::ReadMouseDevice(mouseDevice, &reading);
    mouseState.lX = reading.dx;
    mouseState.lY = reading.dy;
    mouseState.lZ = 0;
    for (int i = 0; i < 4; ++i) mouseState.rgbButtons[i] = reading.buttons[i];

    // Summed wide, so that no reading however large can overflow the clamp.
    int64_t x = static_cast<int64_t>(crosshairX) + mouseState.lX;
    int64_t y = static_cast<int64_t>(crosshairY) + mouseState.lY;
    // Both limits are positions the crosshair can reach: from 600, a movement of 50 gives 650,
    // which becomes 624.
    if (x >= kCrosshairMaxX) x = kCrosshairMaxX;
    else if (x < kCrosshairMinX) x = kCrosshairMinX;
    if (y >= kCrosshairMaxY) y = kCrosshairMaxY;
    else if (y < kCrosshairMinY) y = kCrosshairMinY;
    crosshairX = static_cast<int32_t>(x);
    crosshairY = static_cast<int32_t>(y);
    // Taken after the clamp, so aimX stays within 0 to 608.
    aimX = crosshairX - kAimOffsetX;
    aimY = crosshairY;
}

void ReleaseMouse() {
    // Clearing the pointer below makes a second call do nothing.
    if (!mouseDevice) return;
    session::UnacquireMouse(mouseDevice);
    session::CloseMouseDevice(mouseDevice);
    mouseDevice = nullptr;
}
