// An X server of the caller's own (Xvfb, with openbox where a window manager
// matters), started through the runner: for the live runs of the tests and
// the benchmark, driven with xdotool, xwininfo, xprop and x11_probe.
#pragma once
#include <functional>
#include <string>

#include "game_child.h"

// Polls `done` every 20 ms for up to `seconds`.
bool WaitUntil(const std::function<bool()>& done, double seconds);

// An Xvfb screen of the given size on a free display, optionally with openbox.
struct XServer {
    XServer(int width, int height, bool windowManager);
    bool ok = false;
    std::string display;  // ":N"
    // Runs a shell command against this display; its standard output.
    std::string Run(const std::string& command) const;
    EnvChanges Env() const;  // for the game: this display and nothing else
    // Starts a client of this display (openbox, x11_probe), its output dropped.
    bool StartClient(GameChild& child, const std::string& program, const std::vector<std::string>& args) const;

    GameChild server, windowManager;
};

// The small X client of the window tests.
std::string ProbeBinary();
