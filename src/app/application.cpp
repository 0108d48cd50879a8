/*
 * Carries the game from start-up through its loop to shutdown. StartApplication opens the session
 * and the window and loads the game, each RunLoopPass handles at most one message and then runs
 * one frame, and StopApplication saves the score and takes everything down. Closing travels
 * through the message queue: a Close destroys the window and posts a Quit, and the pass that takes
 * the Quit ends the loop. The window, the frame's start time and the pass counters are shared at
 * file level, so one game runs at a time.
 */
#include "app/application.h"

#include "app/app.h"
#include "app/dump.h"
#include "audio/sound_catalogue.h"
#include "core/fatal_error.h"
#include "core/random.h"
#include "game/autoplay.h"
#include "game/bunnies.h"
#include "game/crate.h"
#include "game/effects.h"
#include "game/hud.h"
#include "game/particles.h"
#include "game/states.h"
#include "graphics/display.h"
#include "input/mouse.h"
#include "platform/window.h"
#include "session/device_calls.h"
#include "session/devices.h"
#include "session/headless.h"
#include "session/inputs.h"
#include "session/loop_pass.h"
#include "session/session.h"

#include <cstdio>

plat::Window* mainWindow = nullptr;
uint32_t frameStart = 0;

namespace {

// Close calls this function again with Destroy, so both kinds end in the same posted Quit.
void MainWindowProc(const plat::Message& message) {
    switch (message.kind) {
        case plat::MessageKind::Destroy:
            session::PostMessageToLoop(plat::MessageKind::Quit, 0);
            break;
        case plat::MessageKind::Close:
            // The default handling of a close: the window goes, and with it the loop.
            if (!mainWindow) break;
            session::DestroyMainWindow(mainWindow);
            // Cleared so that a second Close finds no window and posts no second Quit.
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
    // Seeding comes last, so the game's random sequence starts from the seed whatever numbers the
    // steps above may have drawn.
    SeedRandom(session::RandomSeed());
    return 1;
}

int32_t GameFrame() {
    if (quitRequested) return 0;
    // Esc takes the same road as closing the window. quitRequested makes later calls return at
    // once, so Close is posted a single time, while the present frame still runs to its end.
    if (session::IsEscapeHeld()) {
        session::PostMessageToLoop(plat::MessageKind::Close, 0);
        quitRequested = 1;
    }
    frameStart = session::TickCount();
    switch (progress.state) {
        case Title: RunTitleFrame(); break;
        case Playing: RunPlayingFrame(); break;
        case GameOver: RunGameOverFrame(); break;
        default: break;
    }
    PresentFrame();
    // Measured from frameStart and not from here, so the frame's own work counts towards the 15:
    // after 6 ticks of work, 9 are left to wait.
    session::WaitUntilElapsed(frameStart, 15);
    return 1;
}

int32_t GameShutdown() {
    ShutdownSoundBank();
    ShutdownMusic();
    ReleaseMouse();
    ReleaseDisplay();
    return 1;
}

// The player's state is reset on switching off as well as on, so it never resumes an old plan.
void EnableAutoplay(bool on) {
    ResetAutoplay(&frameStart);
    session::SetHand(on ? AutoplayReading : nullptr);
}

namespace {
int loopExitCode = 0;
uint32_t passes = 0;
uint32_t firstGameFrame = 0;
}  // namespace

bool StartApplication(const session::LaunchOptions& options) {
    const char* whyNot = "";
    if (!session::StartSession(options, &whyNot)) {
        std::fprintf(stderr, "lopstrike: cannot make the window: %s\n", whyNot);
        return false;
    }
    mainWindow = session::CreateMainWindow("Lopstrike");
    if (!mainWindow) {
        std::fprintf(stderr, "lopstrike: cannot make the window: %s\n", "no display");
        // The session is already running at this point and has to be stopped again, as the caller
        // does not call StopApplication after a false.
        session::StopSession();
        return false;
    }
    MainWindowProc(plat::Message{plat::MessageKind::Create, 0});
    if (options.headless || options.dumpPath) session::SetDumpWriter(WriteDump);
    EnableAutoplay(options.autoplay || session::ScriptWantsAutoplay());
    loopExitCode = 0;
    passes = firstGameFrame = 0;
    // Needs mainWindow, which SetupDisplay is given first.
    GameInit();
    return true;
}

// If nothing else is queued, Esc in pass 100 posts Close, pass 101 destroys the window and posts
// Quit, and pass 102 takes the Quit and returns false before running a frame.
bool RunLoopPass() {
    if (!session::BeginLoopPass()) return false;
    ++passes;
    plat::Message message;
    if (session::TakeMessage(&message)) {
        if (message.kind == plat::MessageKind::Quit) {
            loopExitCode = message.code;
            return false;
        }
        MainWindowProc(message);
    }
    GameFrame();
    // Passes count from 1, which leaves 0 to mean that no game has begun. Checked after the frame,
    // since the frame is what leaves the title.
    if (!firstGameFrame && progress.state != Title) firstGameFrame = passes;
    session::EndLoopPass();
    return true;
}

int StopApplication() {
    // However the program ends (Esc in any state, the window closed, a
    // signal), a best above the one on file is not lost.
    SaveHighScoreOnExit();
    GameShutdown();
    session::FinishHeadlessRun();
    // mainWindow is null here when a Close has already destroyed the window, so the call must
    // accept null.
    session::DestroyMainWindow(mainWindow);
    session::StopSession();
    return loopExitCode;
}

uint32_t FirstGameFrame() { return firstGameFrame; }

int RunGame(const session::LaunchOptions& options) {
    if (!StartApplication(options)) return 1;
    while (RunLoopPass()) {
    }
    return StopApplication();
}
