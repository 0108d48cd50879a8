#pragma once

namespace plat {

// True while the Esc key is held.
bool IsEscapeHeld();

}  // namespace plat
