#pragma once

namespace plat {

// A modal box with the text and caption, the system cursor visible. Where no
// box can be shown (headless, no display) the text goes to standard error.
void ShowModalMessage(const char* caption, const char* text);
void ShowSystemCursor(bool visible);

}  // namespace plat
