// What each machine (desktop, browser) supplies to the mouse and keyboard
// readings written once in mouse_reading.cpp and keyboard_reading.cpp, and
// what it tells them. Never included outside src/platform.
#pragma once
#include <cstdint>

namespace plat {

// The machine's mouse since the previous reading.
struct MachineMouse {
    int32_t dx = 0, dy = 0;
    uint8_t held = 0;         // buttons held now: 1 left, 2 right, 4 middle
    bool away = false;        // the mouse is not the game's: the reading gives nothing
    bool swallowHeld = false; // and what is held now fires nothing once it is back
};

// Supplied by each machine.
void ReadMachineMouse(MachineMouse* mouse);
void MachineMouseAcquired();    // movement made before is forgotten
void MachineMouseUnacquired();  // the pointer is let go
void MachinePointerWish(bool wasHeld, bool hold);
void MachinePointerLeftFree(bool free);
bool MachineEscapeHeld();

// Kept by the readings, for the machines. Safe inside an event watch.
void NoteMouseButtonsPressed(uint8_t buttons);
void NoteEscapePressed();
// The buttons of the click that took the pointer back: they fire nothing
// until they are let go.
void SwallowMouseButtons(uint8_t buttons);
// The presses noted since the last reading, not taken.
uint8_t LatchedMouseButtons();
// Forgets what the game wished of the pointer and what was swallowed.
void ForgetPointerWish();
bool PointerWantedForGame();
bool PointerLeftFree();

}  // namespace plat
