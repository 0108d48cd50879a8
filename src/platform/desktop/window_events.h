// What the window's events drive inside the platform: its size and full
// screen (window_modes.cpp), the pointer hold (mouse_device.cpp) and the
// present-again request (display.cpp). Never included outside src/platform.
#pragma once
#include <SDL.h>

namespace plat {

// The game's window: the whole desktop, or a window of the largest whole
// multiple of the picture that fits the usable area, centred.
SDL_Window* CreateGameWindow(const char* title, bool windowed);
// The 64x64 icon the desktop entry has, as the window's own.
void SetGameWindowIcon(SDL_Window* window);
// The window manager may shrink it to a quarter of the picture. Again after
// anything that makes SDL's window anew (an OpenGL renderer does).
void KeepWindowResizable(SDL_Window* window);
// Alt+Enter: full screen to window and back, the window where it was.
void ToggleFullScreen(SDL_Window* window);
bool IsFullScreen(SDL_Window* window);
// Once a pass: places a new window again once the window manager has told
// its frame's size.
void KeepWindowFitted(SDL_Window* window);

// Safe inside an event watch: they only take note.
void NoteFocusLost();
void NoteClickInWindow(uint8_t button);  // SDL's button number
// Once a pass and at every reading: holds or frees the pointer as focus, full
// screen and the game's wish say.
void UpdatePointerHold();
// A message box needs the cursor: the pointer stays free from then on.
void FreePointerForGood();

// The next Flip presents even an unchanged frame (expose, resize, mode change).
void PresentAgain();

}  // namespace plat
