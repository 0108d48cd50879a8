#pragma once

namespace plat {

// True while the Esc key is held (or a gamepad's Back, after a second).
bool IsEscapeHeld();

}  // namespace plat
