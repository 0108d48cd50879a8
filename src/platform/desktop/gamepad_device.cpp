#include "platform/desktop/gamepad_device.h"

#include <SDL.h>

#include "platform/gamepad.h"

namespace plat {

namespace {
bool started = false;
SDL_GameController* pad = nullptr;  // the one read; the first found

// A pad pulled out is let go; with none held the first pad there is taken.
// Checked at every reading, so a pad comes and goes without an event.
SDL_GameController* CurrentPad() {
    if (pad && !SDL_GameControllerGetAttached(pad)) {
        SDL_GameControllerClose(pad);
        pad = nullptr;
        ForgetGamepad();
    }
    if (pad) return pad;
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count && !pad; ++i)
        if (SDL_IsGameController(i)) pad = SDL_GameControllerOpen(i);
    return pad;
}
}  // namespace

void StartGamepads() {
    if (started) return;
    // Readings are taken as state once a frame: events would only queue up.
    started = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!started) return;
    SDL_GameControllerEventState(SDL_IGNORE);
    SDL_JoystickEventState(SDL_IGNORE);
}

void StopGamepads() {
    if (pad) SDL_GameControllerClose(pad);
    pad = nullptr;
    ForgetGamepad();
    if (started) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    started = false;
}

bool ReadGamepadDevice(GamepadInput* in) {
    *in = GamepadInput{};
    if (!started) return false;
    SDL_GameControllerUpdate();  // also notices pads plugged in or out
    SDL_GameController* p = CurrentPad();
    if (!p) return false;
    in->connected = true;
    in->stickX = SDL_GameControllerGetAxis(p, SDL_CONTROLLER_AXIS_LEFTX);
    in->stickY = SDL_GameControllerGetAxis(p, SDL_CONTROLLER_AXIS_LEFTY);
    in->leftTrigger = SDL_GameControllerGetAxis(p, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
    in->rightTrigger = SDL_GameControllerGetAxis(p, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    in->a = SDL_GameControllerGetButton(p, SDL_CONTROLLER_BUTTON_A) != 0;
    in->b = SDL_GameControllerGetButton(p, SDL_CONTROLLER_BUTTON_B) != 0;
    in->back = SDL_GameControllerGetButton(p, SDL_CONTROLLER_BUTTON_BACK) != 0;
    in->start = SDL_GameControllerGetButton(p, SDL_CONTROLLER_BUTTON_START) != 0;
    return true;
}

}  // namespace plat
