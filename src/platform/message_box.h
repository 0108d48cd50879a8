#pragma once

namespace plat {

// A modal box with the text and caption, the system cursor visible; the text
// goes to standard error as well, for when no box can be shown.
void ShowModalMessage(const char* caption, const char* text);
// Hiding means: the crosshair stands for the cursor wherever the game holds
// the pointer. Showing frees the pointer for good (a message box).
void ShowSystemCursor(bool visible);

}  // namespace plat
