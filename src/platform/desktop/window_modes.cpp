#include <SDL.h>

#include <algorithm>

#include "platform/desktop/window_events.h"
#include "platform/desktop/window_fit.h"

namespace plat {

WindowPlace FitWindow(const WindowPlace& area, const WindowFrame& frame) {
    const int roomW = area.w - frame.left - frame.right;
    const int roomH = area.h - frame.top - frame.bottom;
    const int scale = std::min(roomW / kPictureWidth, roomH / kPictureHeight);
    WindowPlace place;
    if (scale >= 1) {
        place.w = scale * kPictureWidth;
        place.h = scale * kPictureHeight;
    } else {
        // A screen smaller than the picture: the largest 4:3 that fits.
        place.h = std::max(kMinimumWindowHeight, std::min(roomH, roomW * 3 / 4));
        place.w = place.h * 4 / 3;
    }
    place.x = area.x + frame.left + std::max(0, (roomW - place.w) / 2);
    place.y = area.y + frame.top + std::max(0, (roomH - place.h) / 2);
    return place;
}

namespace {

// A window is placed before the window manager has framed it (a new window,
// one just out of full screen); once the frame's size is known it is placed
// again, then left to the player, unless that takes too long.
constexpr Uint32 kPlaceAgainWaitMs = 1000;

struct Placement {
    bool placeAgain = false;
    Uint32 since = 0;
    bool restore = false;  // to where it was before full screen; else fitted anew
    SDL_Rect windowed{};   // where it was, its inside in desktop pixels
    bool windowedKnown = false;
};
Placement placement;

WindowFrame FrameOf(SDL_Window* window) {
    WindowFrame f;
    if (SDL_GetWindowBordersSize(window, &f.top, &f.left, &f.bottom, &f.right) != 0) f = WindowFrame{};
    return f;
}

bool FrameKnown(const WindowFrame& f) { return f.top || f.left || f.bottom || f.right; }

WindowPlace UsableArea(int displayIndex) {
    SDL_Rect r{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(displayIndex, &r) != 0 || r.w <= 0 || r.h <= 0)
        SDL_GetDisplayBounds(displayIndex, &r);
    if (r.w <= 0 || r.h <= 0) r = SDL_Rect{0, 0, 2 * kPictureWidth, 2 * kPictureHeight};
    return WindowPlace{r.x, r.y, r.w, r.h};
}

int DisplayOf(SDL_Window* window) {
    const int index = window ? SDL_GetWindowDisplayIndex(window) : 0;
    return index < 0 ? 0 : index;
}

void Place(SDL_Window* window, const WindowPlace& place) {
    WindowPlace now;
    SDL_GetWindowPosition(window, &now.x, &now.y);
    SDL_GetWindowSize(window, &now.w, &now.h);
    if (now.w != place.w || now.h != place.h) SDL_SetWindowSize(window, place.w, place.h);
    if (now.x != place.x || now.y != place.y) SDL_SetWindowPosition(window, place.x, place.y);
}

// Where the window goes now, with what is known of its frame.
void PlaceWindowed(SDL_Window* window) {
    if (placement.restore) {
        const SDL_Rect& r = placement.windowed;
        Place(window, WindowPlace{r.x, r.y, r.w, r.h});
    } else {
        Place(window, FitWindow(UsableArea(DisplayOf(window)), FrameOf(window)));
    }
}

void PlaceAgainOnceFramed(bool restore) {
    placement.placeAgain = true;
    placement.restore = restore;
    placement.since = SDL_GetTicks();
}

}  // namespace

SDL_Window* CreateGameWindow(const char* title, bool windowed) {
    // A click into the window counts even when it also gives the window the
    // focus: it takes the pointer back (and on the title screen starts a game),
    // so a player never has to click twice.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    Uint32 flags = SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE;
    WindowPlace place{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 2 * kPictureWidth, 2 * kPictureHeight};
    if (windowed) {
        place = FitWindow(UsableArea(0), WindowFrame{});
    } else {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
            place.w = mode.w;
            place.h = mode.h;
        }
    }
    SDL_Window* window = SDL_CreateWindow(title, place.x, place.y, place.w, place.h, flags);
    if (!window) return nullptr;
    KeepWindowResizable(window);
    placement = Placement{};
    if (windowed) PlaceAgainOnceFramed(false);
    return window;
}

void KeepWindowResizable(SDL_Window* window) {
    SDL_SetWindowMinimumSize(window, kMinimumWindowWidth, kMinimumWindowHeight);
}

bool IsFullScreen(SDL_Window* window) {
    return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
}

void ToggleFullScreen(SDL_Window* window) {
    if (!window) return;
    if (!IsFullScreen(window)) {
        SDL_Rect& r = placement.windowed;
        SDL_GetWindowPosition(window, &r.x, &r.y);
        SDL_GetWindowSize(window, &r.w, &r.h);
        placement.windowedKnown = true;
        placement.placeAgain = false;
        // Without a window manager nobody else makes it cover the screen.
        SDL_Rect screen;
        if (SDL_GetDisplayBounds(DisplayOf(window), &screen) == 0) {
            SDL_SetWindowBordered(window, SDL_FALSE);
            Place(window, WindowPlace{screen.x, screen.y, screen.w, screen.h});
        }
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        SDL_SetWindowFullscreen(window, 0);
        SDL_SetWindowBordered(window, SDL_TRUE);
        placement.restore = placement.windowedKnown;
        PlaceWindowed(window);
        PlaceAgainOnceFramed(placement.restore);
    }
    PresentAgain();
}

void KeepWindowFitted(SDL_Window* window) {
    if (!placement.placeAgain || !window) return;
    if (IsFullScreen(window) || SDL_GetTicks() - placement.since > kPlaceAgainWaitMs) {
        placement.placeAgain = false;
        return;
    }
    if (!FrameKnown(FrameOf(window))) return;
    placement.placeAgain = false;
    PlaceWindowed(window);
}

}  // namespace plat
