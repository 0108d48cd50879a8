// Runs the real program in a window, under an X server of the test's own
// (x_server.h) or SDL's dummy drivers.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "bmp_fixture.h"
#include "game_child.h"
#include "x_server.h"

// For the game in a live run: SDL's dummy sound, and the sanitizer told to
// overlook what the system's display libraries keep.
EnvChanges GameEnv();

// The game started on an X server in a fresh copy of the data, with the
// window's id once it runs its frames. It records the session (its own
// --record, or one in its folder).
struct LiveGame {
    LiveGame(const XServer& x, const std::vector<std::string>& args, const EnvChanges& extraEnv = {});
    const XServer& x;
    std::filesystem::path dir, recording;
    GameChild process;
    std::string window;  // decimal id, empty until the window is up
    std::string Output() const { return process.Output(); }
};

struct Geometry {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Geometry& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};
Geometry WindowGeometry(const XServer& x, const std::string& window);  // inside, absolute

// Gives the window the focus, asking again while the window manager is busy.
bool Activate(const XServer& x, const std::string& window);

// A window's pixels as X shows them (x11_probe shot, through `path`); empty
// when it could not be read.
struct Shot {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
    Rgb at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};
Shot ShootWindow(const XServer& x, const std::string& window, const std::filesystem::path& path);
