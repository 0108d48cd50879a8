// The desktop's gamepads, through SDL's game controllers: any pad SDL knows a
// mapping for, plugged in before the game starts or while it runs.
#pragma once

namespace plat {

// With SDL started. A machine without gamepads (or without a joystick
// driver) plays on with the mouse alone: nothing is said.
void StartGamepads();
// Before SDL stops.
void StopGamepads();

}  // namespace plat
