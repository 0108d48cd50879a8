// Picture files through SDL's BMP reader, our conversion and our scaling, at
// the title's size and at a small one.
#include <cstdint>
#include <cstdlib>

#include "fuzz_file.h"
#include "platform/display.h"
#include "session/devices.h"
#include "session/session.h"
#include "platform/window.h"

namespace {
plat::Display* display = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    session::LaunchOptions options;
    options.headless = true;
    const char* why = "";
    if (!session::StartSession(options, &why)) std::abort();
    display = plat::CreateDisplayDevice(session::CreateMainWindow("fuzz"));
    if (!display || !plat::SetDisplayMode(display, 640, 480, 16)) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = WriteFuzzInput("picture.dat", data, size);
    const int32_t sizes[][2] = {{322, 242}, {7, 5}};
    for (const auto& wh : sizes) {
        plat::Surface* s = plat::LoadBitmapFile(display, path.c_str(), wh[0], wh[1]);
        if (!s) continue;
        if (plat::SurfaceWidth(s) != wh[0] || plat::SurfaceHeight(s) != wh[1]) std::abort();
        uint16_t* pixels = nullptr;
        int32_t pitch = 0;
        // Touch the corners: the whole asked size must be there.
        if (plat::LockSurface(s, &pixels, &pitch, nullptr)) {
            volatile uint16_t sum = pixels[0] + pixels[(wh[1] - 1) * (pitch / 2) + wh[0] - 1];
            (void)sum;
            plat::UnlockSurface(s);
        }
        plat::ReleaseSurface(s);
    }
    return 0;
}
