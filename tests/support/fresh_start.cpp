#include "fresh_start.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <type_traits>
#include <vector>

#include "app/app.h"
#include "game/autoplay.h"
#include "audio/music_player.h"
#include "audio/sound_bank.h"
#include "audio/sound_catalogue.h"
#include "core/fatal_error.h"
#include "core/random.h"
#include "game/bunnies.h"
#include "game/crate.h"
#include "game/effects.h"
#include "game/hud.h"
#include "game/particles.h"
#include "game/states.h"
#include "graphics/display.h"
#include "graphics/font.h"
#include "graphics/redraw.h"
#include "input/mouse.h"
#include "platform/display.h"
#include "session/session.h"
#include "platform/window.h"

extern char** environ;

namespace {

// A global's bytes as the program was loaded, taken before any test runs.
// Every one of them is constant-initialised, so none has been touched yet.
struct SavedGlobal {
    void* at;
    std::vector<unsigned char> bytes;
};

template <typename T>
SavedGlobal Keep(T& global) {
    static_assert(std::is_trivially_copyable_v<T>, "a plain record, restored byte for byte");
    const auto* first = reinterpret_cast<const unsigned char*>(&global);
    return SavedGlobal{&global, std::vector<unsigned char>(first, first + sizeof(T))};
}

// Every global the game changes. A new global of the game belongs here too,
// or it keeps what the test before left in it.
const std::vector<SavedGlobal> globalsAtLoad = {
    // the application shell
    Keep(mainWindow), Keep(frameStart),
    // core: the quit request and the fatal-error log
    Keep(quitRequested), Keep(fatalMessages), Keep(fatalMessageCount),
    // the display
    Keep(directDraw), Keep(primarySurface), Keep(backBuffer), Keep(backgroundSurface),
    Keep(spriteSheet), Keep(titleSurface), Keep(screenClipper), Keep(titleFillColor),
    Keep(isRgb555), Keep(blitDest), Keep(blitSource), Keep(textBuffer), Keep(redrawRecord),
    Keep(redrawWhole),
    // the mouse
    Keep(mouseDevice), Keep(mouseState), Keep(crosshairX), Keep(crosshairY), Keep(aimX),
    Keep(aimY),
    // the sound bank, the music player and the catalogue
    Keep(soundBank), Keep(soundDevice), Keep(soundInitPending), Keep(soundStarts),
    Keep(songTable), Keep(currentSong), Keep(machineGunShotSound), Keep(crateDropSound),
    Keep(pickupCollectedSound), Keep(crateBurstSound), Keep(reloadSound), Keep(newTopScoreSound),
    Keep(shotgunBlastSound), Keep(pickupLostSound), Keep(shotgunPumpSound1),
    Keep(shotgunPumpSound2), Keep(shotgunKillSound), Keep(shotgunKillExtraSound),
    Keep(splatSound), Keep(landingSounds), Keep(chuteShotSounds), Keep(bunnyDeathSounds),
    Keep(gameSong), Keep(titleSong), Keep(landingSong), Keep(gameOverSong),
    // the game
    Keep(progress), Keep(highScoreFile), Keep(highScoreKept), Keep(randomState), Keep(bunnies), Keep(parachutes),
    Keep(crate), Keep(pickup), Keep(particles), Keep(sinTable), Keep(cosTable),
    Keep(FallingChuteEffect), Keep(ShreddedChuteEffect), Keep(BunnyDeathEffect),
    Keep(ShotgunBlastEffect), Keep(PuffEffect), Keep(BulletImpactEffect), Keep(CrateBurstEffect),
    Keep(HitMarkerEffect), Keep(SplatEffect), Keep(LandingEffect), Keep(ShotgunKillEffect),
};

std::vector<std::string> Environment() {
    std::vector<std::string> all;
    for (char** e = environ; e && *e; ++e) all.emplace_back(*e);
    return all;
}

// The environment and the folder the test program was started with: tests
// set SDL's drivers and the soundfont, and a program run later would
// inherit them.
const std::vector<std::string> environmentAtStart = Environment();
const std::filesystem::path folderAtStart = std::filesystem::current_path();

void RestoreEnvironment() {
    if (Environment() == environmentAtStart) return;
    clearenv();
    for (const std::string& entry : environmentAtStart) {
        const size_t equals = entry.find('=');
        if (equals == std::string::npos) continue;
        setenv(entry.substr(0, equals).c_str(), entry.c_str() + equals + 1, 1);
    }
}

}  // namespace

void ResetToFreshStart() {
    GameShutdown();
    // The game leaves its clipper and its window to the end of the process.
    plat::ReleaseClipper(screenClipper);
    plat::DestroyMainWindow(mainWindow);
    session::ResetSessionForTests();
    ResetAutoplay(&frameStart);
    for (const SavedGlobal& g : globalsAtLoad) std::memcpy(g.at, g.bytes.data(), g.bytes.size());
    RestoreEnvironment();
    std::filesystem::current_path(folderAtStart);
}
