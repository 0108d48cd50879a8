#include "platform/gamepad.h"

#include <cmath>

#include "platform/clock.h"

namespace plat {

namespace {
GamepadTrack track;

int32_t ClampStick(int32_t v) { return v < -kStickFull ? -kStickFull : v > kStickFull ? kStickFull : v; }
}  // namespace

void StickSpeed(int32_t x, int32_t y, int32_t* fineX, int32_t* fineY) {
    *fineX = *fineY = 0;
    const double sx = ClampStick(x), sy = ClampStick(y);
    const double push = std::hypot(sx, sy);
    if (push <= kStickDeadZone) return;
    // A stick's corners reach past full push: full is as far as it goes.
    const double beyond = std::fmin(1.0, (push - kStickDeadZone) / (kStickFull - kStickDeadZone));
    const double fine = kStickTopSpeed * 256.0 * beyond * beyond;
    *fineX = static_cast<int32_t>(std::lround(fine * sx / push));
    *fineY = static_cast<int32_t>(std::lround(fine * sy / push));
}

void AddGamepad(const GamepadInput& in, bool inGame, GamepadTrack* t, MouseReading* reading) {
    if (!in.connected) {
        t->restX = t->restY = 0;
        return;
    }
    int32_t fineX = 0, fineY = 0;
    StickSpeed(in.stickX, in.stickY, &fineX, &fineY);
    if (fineX == 0 && fineY == 0) {
        t->restX = t->restY = 0;  // a stick let go leaves no creep behind
    } else {
        // Whole pixels go into the reading; the rest waits, so fine aim moves too.
        t->restX += fineX;
        t->restY += fineY;
        const int32_t moveX = t->restX / 256, moveY = t->restY / 256;
        t->restX -= moveX * 256;
        t->restY -= moveY * 256;
        // Added wide and held in range, as any mouse reading may be huge.
        const int64_t x = int64_t(reading->dx) + moveX, y = int64_t(reading->dy) + moveY;
        reading->dx = int32_t(x > INT32_MAX ? INT32_MAX : x < INT32_MIN ? INT32_MIN : x);
        reading->dy = int32_t(y > INT32_MAX ? INT32_MAX : y < INT32_MIN ? INT32_MIN : y);
    }
    if (in.a || in.rightTrigger >= kTriggerPressed || (in.start && !inGame)) reading->buttons[0] = 0x80;
    if (in.b || in.leftTrigger >= kTriggerPressed) reading->buttons[1] = 0x80;
}

bool BackHeldLong(const GamepadInput& in, uint32_t now, GamepadTrack* t) {
    const bool down = in.connected && in.back;
    if (down && !t->backDown) t->backSince = now;
    t->backDown = down;
    return down && uint32_t(now - t->backSince) >= kBackHoldMs;
}

void AddGamepadToReading(MouseReading* reading, bool inGame) {
    GamepadInput in;
    ReadGamepadDevice(&in);
    AddGamepad(in, inGame, &track, reading);
}

bool GamepadAsksToEnd() {
    GamepadInput in;
    ReadGamepadDevice(&in);
    return BackHeldLong(in, TickCount(), &track);
}

void ForgetGamepad() { track = GamepadTrack{}; }

}  // namespace plat
