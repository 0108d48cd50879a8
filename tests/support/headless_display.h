// A headless session with the game's window and a display device on it, for
// the tests of surfaces and pictures; what a test makes on the display it
// releases itself, before this goes.
#pragma once
#include <gtest/gtest.h>

#include "platform/display.h"
#include "platform/window.h"
#include "session/devices.h"
#include "session/session.h"

struct HeadlessDisplayDevice {
    plat::Window* window = nullptr;
    plat::Display* display = nullptr;
    // With `setMode`, the display is put in the game's 640x480 16-bit mode.
    explicit HeadlessDisplayDevice(bool setMode = true) {
        session::LaunchOptions o;
        o.headless = true;
        const char* why = "";
        EXPECT_TRUE(session::StartSession(o, &why)) << why;
        window = session::CreateMainWindow("test");
        display = plat::CreateDisplayDevice(window);
        if (setMode) {
            EXPECT_TRUE(plat::SetDisplayMode(display, 640, 480, 16));
        }
    }
    ~HeadlessDisplayDevice() {
        plat::ReleaseDisplayDevice(display);
        plat::DestroyMainWindow(window);
    }
    HeadlessDisplayDevice(const HeadlessDisplayDevice&) = delete;
    HeadlessDisplayDevice& operator=(const HeadlessDisplayDevice&) = delete;
};
