// The browser's entry point: the page hands over the same options as the
// desktop's command line, and the page's display frames run the message
// loop, one pass a frame; a headless run takes as many passes a frame as fit
// in a few milliseconds, so that whole scripted games finish quickly. The
// end is told to the page, which offers to start the program afresh.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "app/application.h"
#include "app/dump.h"
#include "app/launch.h"
#include "game/states.h"
#include "input/mouse.h"
#include "platform/display.h"
#include "platform/web/exports.h"
#include "platform/web/machine.h"
#include "session/device_calls.h"

namespace {

// How much of each display frame a headless run takes, leaving the page its own time.
constexpr uint64_t kHeadlessBudgetNs = 12000000;

bool headless = false;
int32_t shownScreen = -1;  // the game state the page was last told of

// A headless run draws into memory only; its last picture is shown on the
// canvas when it ends, the way a window would have shown it.
void ShowLastPicture() {
    plat::Surface* back = session::CurrentBackBuffer();
    uint16_t* pixels = nullptr;
    int32_t pitch = 0;
    plat::PixelFormat format{};
    if (!back || !plat::LockSurface(back, &pixels, &pitch, &format)) return;
    if (web_display_open(plat::SurfaceWidth(back), plat::SurfaceHeight(back))) {
        if (format.greenMask == 0x07E0) web_display_present(pixels, pitch);
        else web_display_present_rgb555(pixels, pitch);
    }
    plat::UnlockSurface(back);
}

void TellScreen() {
    if (progress.state == shownScreen) return;
    shownScreen = progress.state;
    web_game_screen(shownScreen);
}

void End() {
    web_frames_stop();
    if (headless) ShowLastPicture();
    web_program_ended(FinalExitCode(StopApplication()));
}

void Pass(void*) {
    if (!headless) {
        if (!RunLoopPass()) End();
        else TellScreen();
        return;
    }
    const uint64_t until = session::FineClock() + kHeadlessBudgetNs;
    do {
        if (!RunLoopPass()) {
            End();
            return;
        }
    } while (session::FineClock() < until);
}

}  // namespace

// The game's state as one dump line, for the page's tests; the text lasts
// until the next call.
extern "C" WEB_EXPORT const char* web_game_state() {
    static char* text = nullptr;
    static size_t size = 0;
    std::free(text);
    text = nullptr;
    FILE* out = plat::OpenTextInMemory(&text, &size);
    if (!out) return "{}";
    WriteDump(out, 0);
    std::fclose(out);
    return text ? text : "{}";
}

// The centre of the crosshair's 32x32 picture, which stands from
// crosshairX - 16, crosshairY: a finger on the canvas is turned into the
// movement that brings it there (input.js).
extern "C" WEB_EXPORT int32_t web_crosshair_x() { return crosshairX; }
extern "C" WEB_EXPORT int32_t web_crosshair_y() { return crosshairY + 16; }

int main(int argc, char** argv) {
    session::LaunchOptions options;
    const int early = PrepareLaunch(argc, argv, &options);
    if (early >= 0) {
        web_program_ended(early);
        return early;
    }
    headless = options.headless;
    if (!StartApplication(options)) {
        web_program_ended(1);
        return 1;
    }
    web_frames_start(Pass, nullptr);
    return 0;
}
