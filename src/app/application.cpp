#include "app/application.h"

#include "app/app.h"
#include "app/autoplay.h"
#include "app/dump.h"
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
#include "input/mouse.h"
#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/platform.h"

#include <cstdio>

plat::Window* mainWindow = nullptr;
uint32_t frameStart = 0;

namespace {

void MainWindowProc(const plat::Message& message) {
    switch (message.kind) {
        case plat::MessageKind::Destroy:
            plat::PostMessageToLoop(plat::MessageKind::Quit, 0);
            break;
        case plat::MessageKind::Close:
            // The default handling of a close: the window goes, and with it the loop.
            if (!mainWindow) break;
            plat::DestroyMainWindow(mainWindow);
            mainWindow = nullptr;
            MainWindowProc(plat::Message{plat::MessageKind::Destroy, 0});
            break;
        default:  // Create, Paint: nothing is drawn outside the frames
            break;
    }
}

}  // namespace

int32_t GameInit() {
    SetupDisplay(mainWindow);
    SetupMouse();
    LoadPictures();
    SetupColorKeys();
    SetupClipper();
    HideSystemCursor();
    BuildTrigTables();
    InitParticles();
    InitCrateParachute();
    InitBunnies();
    InitBunnyParachutes();
    EffectPool* const firstPools[] = {&BunnyDeathEffect, &ShotgunBlastEffect, &PuffEffect,
                                      &BulletImpactEffect, &LandingEffect, &HitMarkerEffect,
                                      &ShotgunKillEffect, &SplatEffect};
    for (EffectPool* pool : firstPools) InitEffectPool(*pool);
    InitCrate();
    InitEffectPool(CrateBurstEffect);
    InitPickup();
    InitEffectPool(FallingChuteEffect);
    InitEffectPool(ShreddedChuteEffect);
    LoadHighScore();
    SetupTitleFill();
    progress.state = Title;
    DetectPixelFormat();
    LoadAudio();
    SeedRandom(plat::RandomSeed());
    return 1;
}

int32_t GameFrame() {
    if (quitRequested) return 0;
    if (plat::IsEscapeHeld()) {
        plat::PostMessageToLoop(plat::MessageKind::Close, 0);
        quitRequested = 1;
    }
    frameStart = plat::TickCount();
    switch (progress.state) {
        case Title: RunTitleFrame(); break;
        case Playing: RunPlayingFrame(); break;
        case GameOver: RunGameOverFrame(); break;
        default: break;
    }
    PresentFrame();
    plat::WaitUntilElapsed(frameStart, 15);
    return 1;
}

int32_t GameShutdown() {
    ShutdownSoundBank();
    ShutdownMusic();
    ReleaseMouse();
    ReleaseDisplay();
    return 1;
}

int RunGame(const plat::LaunchOptions& options) {
    const char* whyNot = "";
    if (!plat::StartPlatform(options, &whyNot)) {
        std::fprintf(stderr, "lopstrike: cannot make the window: %s\n", whyNot);
        return 1;
    }
    mainWindow = plat::CreateMainWindow("Lopstrike");
    if (!mainWindow) {
        std::fprintf(stderr, "lopstrike: cannot make the window: %s\n", "no display");
        plat::StopPlatform();
        return 1;
    }
    MainWindowProc(plat::Message{plat::MessageKind::Create, 0});
    if (options.headless || options.dumpPath) plat::SetDumpWriter(WriteDump);
    EnableAutoplay(options.autoplay || plat::ScriptWantsAutoplay());

    GameInit();
    int exitCode = 0;
    while (plat::BeginLoopPass()) {
        plat::Message message;
        if (plat::TakeMessage(&message)) {
            if (message.kind == plat::MessageKind::Quit) {
                exitCode = message.code;
                break;
            }
            MainWindowProc(message);
        }
        GameFrame();
        plat::EndLoopPass();
    }
    GameShutdown();
    plat::FinishHeadlessRun();
    plat::DestroyMainWindow(mainWindow);
    plat::StopPlatform();
    return exitCode;
}
