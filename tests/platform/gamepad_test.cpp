// The gamepad's rules, without a gamepad: stick positions to movement, the
// buttons to the mouse reading's buttons, Start, and Back held for a second.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "platform/gamepad.h"

namespace {

using plat::GamepadInput;
using plat::GamepadTrack;
using plat::MouseReading;

GamepadInput Stick(int32_t x, int32_t y) {
    GamepadInput in;
    in.connected = true;
    in.stickX = x;
    in.stickY = y;
    return in;
}

struct Moved {
    int64_t x = 0, y = 0;
    int32_t mostX = 0, mostY = 0;  // the largest single frame's movement
};

// The stick held at one place for `frames` readings.
Moved Hold(const GamepadInput& in, int frames) {
    GamepadTrack track;
    Moved m;
    for (int i = 0; i < frames; ++i) {
        MouseReading r;
        plat::AddGamepad(in, true, &track, &r);
        m.x += r.dx;
        m.y += r.dy;
        if (std::abs(r.dx) > m.mostX) m.mostX = std::abs(r.dx);
        if (std::abs(r.dy) > m.mostY) m.mostY = std::abs(r.dy);
    }
    return m;
}

}  // namespace

// Over 100 frames: nothing inside the dead zone, fine aim just past it,
// speed growing with the push, 18 pixels a frame at full push (608 pixels,
// the crosshair's whole way across, in 34 frames: about half a second), and
// never more however far the stick reads.
TEST(GamepadStick, MovementPerFrameGrowsWithThePushFromTheDeadZoneToTheTopSpeed) {
    struct Case {
        int32_t x, y;
        int64_t movedX, movedY;  // in 100 frames
        const char* what;
    } cases[] = {
        {0, 0, 0, 0, "at rest"},
        {8000, 0, 0, 0, "the dead zone's edge"},
        {-5000, 5000, 0, 0, "inside the dead zone, on a slant"},
        {0, -7999, 0, 0, "just inside, upwards"},
        {10477, 0, 18, 0, "a tenth past the dead zone: 0.18 pixel a frame"},
        {20384, 0, 450, 0, "half way past: a quarter of the top speed"},
        {0, 20384, 0, 450, "half way, downwards"},
        {-20384, 0, -450, 0, "half way, to the left"},
        {32767, 0, 1800, 0, "full push"},
        {-32768, 0, -1800, 0, "full push left, one count further than right"},
        {0, -32768, 0, -1800, "full push up"},
        {23170, 23170, 1273, 1273, "full push on the diagonal"},
        {32767, 32767, 1273, 1273, "a square gate's corner: no faster than full"},
    };
    for (const Case& c : cases) {
        const Moved m = Hold(Stick(c.x, c.y), 100);
        EXPECT_NEAR(double(m.x), double(c.movedX), 1.0) << c.what;
        EXPECT_NEAR(double(m.y), double(c.movedY), 1.0) << c.what;
        EXPECT_LE(m.mostX, 18) << c.what;
        EXPECT_LE(m.mostY, 18) << c.what;
    }
    EXPECT_EQ(Hold(Stick(32767, 0), 34).x, 612) << "across the screen in 34 frames";
}

// What is left under a pixel carries over while the stick is pushed, and is
// forgotten once it is let go: a stick at rest never creeps.
TEST(GamepadStick, TheRestUnderAPixelCarriesOverOnlyWhileTheStickIsPushed) {
    GamepadTrack track;
    const GamepadInput fine = Stick(10477, 0);  // 0.18 pixel a frame
    int32_t moved = 0;
    for (int i = 0; i < 5; ++i) {
        MouseReading r;
        plat::AddGamepad(fine, true, &track, &r);
        moved += r.dx;
    }
    EXPECT_EQ(moved, 0) << "0.9 pixel so far";
    MouseReading letGo;
    plat::AddGamepad(Stick(0, 0), true, &track, &letGo);
    EXPECT_EQ(letGo.dx, 0);
    MouseReading again;
    plat::AddGamepad(fine, true, &track, &again);
    EXPECT_EQ(again.dx, 0) << "the 0.9 pixel from before the stick was let go is gone";
}

// The gamepad adds to the mouse: both move the crosshair in one reading,
// and a reading at the end of the range stays there.
TEST(GamepadStick, AddsToTheMouseReadingAndHoldsItInRange) {
    GamepadTrack track;
    MouseReading r;
    r.dx = 7;
    r.dy = -3;
    r.buttons[1] = 0x80;
    plat::AddGamepad(Stick(32767, 0), true, &track, &r);
    EXPECT_EQ(r.dx, 25);
    EXPECT_EQ(r.dy, -3);
    EXPECT_EQ(r.buttons[1], 0x80) << "the mouse's button stays held";
    MouseReading huge;
    huge.dx = INT32_MAX - 5;
    huge.dy = INT32_MIN + 5;
    plat::AddGamepad(Stick(32767, -32768), true, &track, &huge);
    EXPECT_EQ(huge.dx, INT32_MAX);
    EXPECT_EQ(huge.dy, INT32_MIN);
}

// Right trigger or A is the left button, left trigger or B the right one;
// Start is the left button on the title (which starts a game) and nothing
// during a game; a pad that is gone gives nothing.
TEST(GamepadButtons, EachButtonHoldsItsMouseButton) {
    struct Case {
        const char* what;
        void (*press)(GamepadInput*);
        bool inGame;
        uint8_t left, right;
    } cases[] = {
        {"nothing", [](GamepadInput*) {}, true, 0, 0},
        {"A", [](GamepadInput* in) { in->a = true; }, true, 0x80, 0},
        {"B", [](GamepadInput* in) { in->b = true; }, true, 0, 0x80},
        {"right trigger", [](GamepadInput* in) { in->rightTrigger = 32767; }, true, 0x80, 0},
        {"right trigger a third down", [](GamepadInput* in) { in->rightTrigger = 10000; }, true, 0x80, 0},
        {"right trigger touched", [](GamepadInput* in) { in->rightTrigger = 9999; }, true, 0, 0},
        {"left trigger", [](GamepadInput* in) { in->leftTrigger = 32767; }, true, 0, 0x80},
        {"left trigger touched", [](GamepadInput* in) { in->leftTrigger = 3000; }, true, 0, 0},
        {"both triggers", [](GamepadInput* in) { in->leftTrigger = in->rightTrigger = 20000; }, true, 0x80, 0x80},
        {"Start on the title", [](GamepadInput* in) { in->start = true; }, false, 0x80, 0},
        {"Start in a game", [](GamepadInput* in) { in->start = true; }, true, 0, 0},
        {"Back", [](GamepadInput* in) { in->back = true; }, false, 0, 0},
        {"A on a pad that is gone", [](GamepadInput* in) { in->a = true; in->connected = false; }, true, 0, 0},
    };
    for (const Case& c : cases) {
        GamepadInput in = Stick(0, 0);
        c.press(&in);
        GamepadTrack track;
        MouseReading r;
        plat::AddGamepad(in, c.inGame, &track, &r);
        EXPECT_EQ(r.buttons[0], c.left) << c.what;
        EXPECT_EQ(r.buttons[1], c.right) << c.what;
        EXPECT_EQ(r.buttons[2], 0) << c.what;
        EXPECT_EQ(r.dx, 0) << c.what;
    }
}

// Back ends the program once it has been held for a whole second; a shorter
// press never does, nor do short presses that add up to more.
TEST(GamepadBack, HeldForASecondEndsAShortPressNever) {
    GamepadInput held = Stick(0, 0);
    held.back = true;
    const GamepadInput up = Stick(0, 0);
    struct Step {
        const GamepadInput* in;
        uint32_t at;
        bool ends;
    };
    // Starting near the tick count's wrap: an elapsed time is a difference.
    const uint32_t t0 = 0xFFFFFE00u;
    const Step steps[] = {
        {&held, t0, false},        {&held, t0 + 600, false}, {&up, t0 + 650, false},
        {&held, t0 + 700, false},  {&held, t0 + 1300, false}, {&held, t0 + 1699, false},
        {&held, t0 + 1700, true},  {&held, t0 + 2500, true},  {&up, t0 + 2515, false},
    };
    GamepadTrack track;
    for (const Step& s : steps)
        EXPECT_EQ(plat::BackHeldLong(*s.in, s.at, &track), s.ends) << "at +" << uint32_t(s.at - t0) << " ms";
    GamepadInput gone = held;
    gone.connected = false;
    GamepadTrack fresh;
    EXPECT_FALSE(plat::BackHeldLong(held, 100, &fresh));
    EXPECT_FALSE(plat::BackHeldLong(gone, 900, &fresh)) << "pulled out while held";
    EXPECT_FALSE(plat::BackHeldLong(held, 1200, &fresh)) << "plugged in again: the second starts again";
}
