// The benchmark's busy frame in the page: the game started headless as the
// desktop's benchmark starts it, the same eight busy worlds, each frame drawn
// from the next in turn. The page asks for rounds of about 4 ms of frames and
// gets each round's time per frame, warm, as the desktop's figure is taken.
#include <emscripten.h>

#include "app/app.h"
#include "bench/bench_worlds.h"
#include "core/fatal_error.h"
#include "game/states.h"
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

// Nanoseconds a busy frame takes, over one round.
extern "C" EMSCRIPTEN_KEEPALIVE double bench_busy_round() {
    BusyFrame();  // whatever ran before is this frame's again
    const double start = emscripten_get_now();
    for (long i = 0; i < batch; ++i) BusyFrame();
    return (emscripten_get_now() - start) * 1e6 / double(batch);
}

int main() { return 0; }
