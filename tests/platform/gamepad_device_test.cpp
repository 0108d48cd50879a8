// A gamepad on the desktop: SDL's virtual joystick with a standard
// controller's axes and buttons, read by the real game run in this process
// on SDL's dummy drivers, one pass of its loop at a time, as the program
// runs it. The pad is attached, moved, pressed and pulled out between passes;
// the test reads the game's own mouse record and crosshair.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/application.h"
#include "core/fatal_error.h"
#include "fresh_start.h"
#include "game/states.h"
#include "headless_run.h"
#include "input/mouse.h"
#include "session/recorder.h"
#include "session/session.h"
#include "temp_files.h"

namespace fs = std::filesystem;

namespace {

// A standard controller as SDL builds it for a virtual joystick: every
// axis and button of a game controller, in SDL's own order.
struct VirtualPad {
    SDL_Joystick* joystick = nullptr;
    int index = -1;

    bool Attach() {
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Test pad";
        index = SDL_JoystickAttachVirtualEx(&desc);
        if (index < 0) return false;
        joystick = SDL_JoystickOpen(index);
        if (!joystick) return false;
        // A virtual trigger rests at the bottom of its axis, as a real one does.
        Trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0);
        Trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
        return true;
    }
    void Detach() {
        if (!joystick) return;
        const SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
        SDL_JoystickClose(joystick);
        joystick = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }
    void Stick(int x, int y) {
        SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, Sint16(x));
        SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, Sint16(y));
    }
    // 0 up to 32767 fully down.
    void Trigger(SDL_GameControllerAxis axis, int down) {
        SDL_JoystickSetVirtualAxis(joystick, axis, Sint16(down * 2 - 32767));
    }
    void Button(SDL_GameControllerButton button, bool down) {
        SDL_JoystickSetVirtualButton(joystick, button, down ? 1 : 0);
    }
};

class GamepadDevice : public FreshStart {
protected:
    void SetUp() override {
        FreshStart::SetUp();
        dir = CopyOfGameData("gamepad");
        fs::current_path(dir);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The dummy window never has the focus, without which SDL keeps a
        // pad's presses from a game in the background.
        setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
        recording = dir / "pad.txt";
        options.windowed = true;
        options.recordPath = recordingText.assign(recording.string()).c_str();
        char why[256] = "";
        ASSERT_TRUE(session::StartRecording(options.recordPath, false, why, sizeof why)) << why;
        ASSERT_TRUE(StartApplication(options));
        started = true;
        // The game reads the first pad there is: one of the machine's own
        // would stand in front of the test's.
        if (SDL_NumJoysticks() > 0) GTEST_SKIP() << "a joystick is plugged into this machine";
        ASSERT_TRUE(pad.Attach()) << SDL_GetError();
    }
    void TearDown() override {
        pad.Detach();
        if (started) StopApplication();
        FreshStart::TearDown();
    }

    // One pass of the program's loop; false once the loop is over.
    bool Pass() { return RunLoopPass(); }
    void Passes(int n) {
        for (int i = 0; i < n; ++i) Pass();
    }
    // Into a game with Start, the crosshair in the middle.
    void StartAGame() {
        pad.Button(SDL_CONTROLLER_BUTTON_START, true);
        Pass();
        pad.Button(SDL_CONTROLLER_BUTTON_START, false);
        ASSERT_EQ(progress.state, Playing);
        ASSERT_EQ(crosshairX, 320);
        ASSERT_EQ(crosshairY, 240);
    }

    fs::path dir, recording;
    std::string recordingText;
    session::LaunchOptions options;
    VirtualPad pad;
    bool started = false;
};

}  // namespace

TEST_F(GamepadDevice, SdlTakesTheVirtualPadForAGameController) {
    EXPECT_TRUE(SDL_IsGameController(pad.index));
    EXPECT_EQ(SDL_GameControllerTypeForIndex(pad.index), SDL_CONTROLLER_TYPE_VIRTUAL);
}

// Start on the title starts a game; held on into the game it fires nothing.
TEST_F(GamepadDevice, StartOnTheTitleStartsAGameAndFiresNothingInIt) {
    Passes(3);
    EXPECT_EQ(progress.state, Title) << "nothing pressed";
    pad.Button(SDL_CONTROLLER_BUTTON_START, true);
    Pass();
    EXPECT_EQ(progress.state, Playing);
    for (int i = 0; i < 50; ++i) {
        Pass();
        ASSERT_EQ(mouseState.rgbButtons[0], 0) << "Start held in a game, pass " << i;
    }
    EXPECT_EQ(progress.shotsFired, 0);
}

// The stick through the game's own crosshair: still in the dead zone, 18
// pixels a pass at full push, a quarter of that half way, and the
// crosshair's clamps at every edge.
TEST_F(GamepadDevice, TheStickMovesTheCrosshairAsFarAsItIsPushed) {
    StartAGame();
    pad.Stick(7000, -7000 / 2);
    Passes(10);
    EXPECT_EQ(crosshairX, 320) << "inside the dead zone";
    EXPECT_EQ(crosshairY, 240);
    pad.Stick(32767, 0);
    Passes(5);
    EXPECT_EQ(crosshairX, 320 + 5 * 18) << "full push";
    pad.Stick(0, 20384);
    Passes(4);
    EXPECT_EQ(crosshairY, 240 + 4 * 18 / 4) << "half way past the dead zone";
    pad.Stick(32767, 0);
    Passes(20);
    EXPECT_EQ(crosshairX, 624) << "the right edge";
    pad.Stick(-32768, -32768);
    Passes(60);
    EXPECT_EQ(crosshairX, 16) << "the left edge";
    EXPECT_EQ(crosshairY, 0) << "the top";
    pad.Stick(0, 32767);
    Passes(40);
    EXPECT_EQ(crosshairY, 455) << "the bottom";
    pad.Stick(0, 0);
    Passes(3);
    EXPECT_EQ(crosshairY, 455) << "let go, it stays";
}

// Each button holds its mouse button, and the weapons fire from it: the
// machine gun from A or the right trigger, the shotgun from B or the left.
TEST_F(GamepadDevice, EachButtonFiresItsWeapon) {
    StartAGame();
    struct Case {
        const char* what;
        void (*press)(VirtualPad&, bool);
        int mouseButton;
    } cases[] = {
        {"A", [](VirtualPad& p, bool d) { p.Button(SDL_CONTROLLER_BUTTON_A, d); }, 0},
        {"right trigger", [](VirtualPad& p, bool d) { p.Trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, d ? 32767 : 0); }, 0},
        {"B", [](VirtualPad& p, bool d) { p.Button(SDL_CONTROLLER_BUTTON_B, d); }, 1},
        {"left trigger", [](VirtualPad& p, bool d) { p.Trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, d ? 32767 : 0); }, 1},
    };
    for (const Case& c : cases) {
        c.press(pad, true);
        Pass();
        EXPECT_EQ(mouseState.rgbButtons[c.mouseButton], 0x80) << c.what;
        EXPECT_EQ(mouseState.rgbButtons[1 - c.mouseButton], 0) << c.what;
        c.press(pad, false);
        Pass();
        EXPECT_EQ(mouseState.rgbButtons[c.mouseButton], 0) << c.what << " let go";
    }
    // The triggers only count once the start click's half second is over.
    Passes(35);
    pad.Button(SDL_CONTROLLER_BUTTON_A, true);
    Passes(20);
    pad.Button(SDL_CONTROLLER_BUTTON_A, false);
    EXPECT_GT(progress.shotsFired, 0) << "A fires the machine gun";
    const int32_t shells = progress.shells;
    pad.Trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    for (int i = 0; i < 200 && progress.shells == shells; ++i) Pass();
    EXPECT_EQ(progress.shells, shells - 1) << "the left trigger fires the shotgun";
}

// Pulled out while pushed, the pad is dropped without a word; plugged in
// again, it is taken again.
TEST_F(GamepadDevice, APadPulledOutOrPluggedInIsDroppedOrTakenAsTheGameRuns) {
    StartAGame();
    pad.Stick(32767, 0);
    pad.Button(SDL_CONTROLLER_BUTTON_A, true);
    Pass();
    EXPECT_EQ(crosshairX, 338);
    pad.Detach();
    Passes(3);
    EXPECT_EQ(crosshairX, 338) << "gone, it moves nothing";
    EXPECT_EQ(mouseState.rgbButtons[0], 0) << "gone, it holds nothing";
    ASSERT_TRUE(pad.Attach()) << SDL_GetError();
    pad.Stick(-32768, 0);
    Pass();
    EXPECT_EQ(crosshairX, 320) << "a pad plugged in while the game runs";
    EXPECT_EQ(fatalMessageCount, 0);
    EXPECT_EQ(quitRequested, 0);
}

// Back held for a second ends the program as Esc does; shorter presses,
// however many, never do.
TEST_F(GamepadDevice, BackHeldForASecondEndsTheProgramAShortPressNever) {
    for (int press = 0; press < 3; ++press) {
        pad.Button(SDL_CONTROLLER_BUTTON_BACK, true);
        const uint32_t down = SDL_GetTicks();
        while (SDL_GetTicks() - down < 700) Pass();
        pad.Button(SDL_CONTROLLER_BUTTON_BACK, false);
        Passes(2);
        ASSERT_EQ(quitRequested, 0) << "press " << press;
    }
    pad.Button(SDL_CONTROLLER_BUTTON_BACK, true);
    const uint32_t down = SDL_GetTicks();
    while (!quitRequested && SDL_GetTicks() - down < 5000) Pass();
    EXPECT_EQ(quitRequested, 1);
    EXPECT_GE(SDL_GetTicks() - down, 1000u);
    int more = 0;
    while (Pass() && more < 100) ++more;
    EXPECT_LT(more, 100) << "the loop ends as it does after Esc";
}

// A game played with the pad is recorded as mouse readings: the recording,
// replayed headless, ends where the game did.
TEST_F(GamepadDevice, AGamePlayedWithThePadReplaysExactly) {
    StartAGame();
    Passes(35);
    pad.Stick(20000, -12000);
    pad.Button(SDL_CONTROLLER_BUTTON_A, true);
    Passes(15);
    pad.Stick(-31000, 9000);
    pad.Button(SDL_CONTROLLER_BUTTON_A, false);
    pad.Trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    Passes(15);
    const int32_t x = crosshairX, y = crosshairY, shots = progress.shotsFired;
    ASSERT_GT(shots, 0);
    ASSERT_NE(x, 320);
    pad.Detach();
    StopApplication();
    started = false;
    ChildResult r = RunHeadless(ReadFile(recording));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ASSERT_FALSE(r.dumps.empty());
    const nlohmann::json& last = r.dumps.back();
    EXPECT_EQ(last["crosshairX"], x);
    EXPECT_EQ(last["crosshairY"], y);
    EXPECT_EQ(last["progress"]["shotsFired"], shots);
}
