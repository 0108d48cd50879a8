// The page's gamepad (gamepad.js), in the same ranges as SDL's on the desktop.
#include "platform/gamepad.h"
#include "platform/web/machine.h"

namespace plat {

bool ReadGamepadDevice(GamepadInput* in) {
    *in = GamepadInput{};
    int32_t state[6] = {0, 0, 0, 0, 0, 0};
    if (!web_gamepad_read(state)) return false;
    in->connected = true;
    in->stickX = state[1];
    in->stickY = state[2];
    in->leftTrigger = state[3];
    in->rightTrigger = state[4];
    in->a = (state[5] & 1) != 0;
    in->b = (state[5] & 2) != 0;
    in->back = (state[5] & 4) != 0;
    in->start = (state[5] & 8) != 0;
    return true;
}

}  // namespace plat
