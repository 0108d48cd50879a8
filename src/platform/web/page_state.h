// State shared by the browser's platform files; never included outside
// src/platform/web.
#pragma once

namespace plat {

struct Window {
    bool shows = false;  // false for a window that shows nothing
};

// The window shown on the page, or null (none, or one that shows nothing).
Window* ShownWindow();

}  // namespace plat
