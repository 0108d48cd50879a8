// The benchmark's busy frame in the page: the game started headless as the
// desktop's benchmark starts it, the same eight busy worlds, each frame drawn
// from the next in turn. The page asks for rounds of about 4 ms of frames and
// gets each round's time per frame, warm, as the desktop's figure is taken.
#include <emscripten.h>

#include <vector>

#include "app/app.h"
#include "bench/bench_worlds.h"
#include "core/fatal_error.h"
#include "core/random.h"
#include "game/states.h"
#include "platform/pixels/blit.h"
#include "platform/display.h"
#include "session/devices.h"
#include "session/session.h"

namespace {

World busy[kVariants];
int variant = 0;
long batch = 0;

void BusyFrame() {
    variant = (variant + 1) % kVariants;
    Restore(busy[variant]);
    RunPlayingFrame();
}

}  // namespace

// 1 once the game has started with every picture and sound.
extern "C" EMSCRIPTEN_KEEPALIVE int bench_start() {
    session::LaunchOptions options;
    options.headless = true;
    const char* why = "";
    if (!session::StartSession(options, &why)) return 0;
    mainWindow = session::CreateMainWindow("Lopstrike");
    if (!mainWindow) return 0;
    GameInit();
    for (int k = 0; k < kVariants; ++k) BuildWorld(BusyCounts(), Playing, k, busy[k]);
    progress.state = Title;
    for (int i = 0; i < 20; ++i) BusyFrame();
    const double start = emscripten_get_now();
    while (emscripten_get_now() - start < 4) {
        BusyFrame();
        ++batch;
    }
    if (batch < 5) batch = 5;
    return fatalMessageCount == 0 ? 1 : 0;
}

// Nanoseconds a busy frame takes on the pixel path (plat::PixelPath), over
// one round; -1 when there is no such path.
extern "C" EMSCRIPTEN_KEEPALIVE double bench_busy_round(int path) {
    if (!plat::SetPixelPath(plat::PixelPath(path))) return -1;
    BusyFrame();  // whatever ran before is this frame's again
    const double start = emscripten_get_now();
    for (long i = 0; i < batch; ++i) BusyFrame();
    return (emscripten_get_now() - start) * 1e6 / double(batch);
}

// How many pixels of the eight busy frames the fastest path draws otherwise
// than the plain one, each frame drawn from the same world and seed on both.
extern "C" EMSCRIPTEN_KEEPALIVE int bench_paths_differ() {
    std::vector<uint16_t> plain[kVariants];
    int differ = 0;
    for (plat::PixelPath path : {plat::PixelPath::kPlain, plat::FastestPixelPath()}) {
        plat::SetPixelPath(path);
        for (int k = 0; k < kVariants; ++k) {
            SeedRandom(1);
            Restore(busy[k]);
            RunPlayingFrame();
            plat::Surface* back = plat::CurrentBackBuffer();
            uint16_t* pixels = nullptr;
            int32_t pitch = 0;
            if (!back || !plat::LockSurface(back, &pixels, &pitch, nullptr)) return -1;
            const size_t count = size_t(pitch / 2) * size_t(plat::SurfaceHeight(back));
            if (path == plat::PixelPath::kPlain) {
                plain[k].assign(pixels, pixels + count);
            } else {
                for (size_t i = 0; i < count; ++i) differ += pixels[i] != plain[k][i];
            }
            plat::UnlockSurface(back);
        }
    }
    return differ;
}

// The fastest pixel path there is (a plat::PixelPath).
extern "C" EMSCRIPTEN_KEEPALIVE int bench_fastest_path() { return int(plat::FastestPixelPath()); }

int main() { return 0; }
