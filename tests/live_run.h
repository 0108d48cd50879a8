// Runs the real program in a window, under an X server of the test's own
// (Xvfb, with openbox where a window manager matters) or SDL's dummy drivers,
// and drives the desktop with xdotool, xwininfo, xprop and x11_probe.
#pragma once
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bmp_fixture.h"

// A child process, ended (by its id) when the object goes.
struct Child {
    pid_t pid = -1;
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child();
    bool Running();
    // The exit code, or -1 when it did not end within `seconds`.
    int Wait(double seconds);
    void Stop();

    int exitCode = -1;
};

// Environment changes for a child: a value, or nullptr to remove the variable.
using EnvChanges = std::map<std::string, const char*>;

// For the game in a live run: SDL's dummy sound, and the sanitizer told to
// overlook what the system's display libraries keep.
EnvChanges GameEnv();

// Starts argv[0] (a path) in `dir` with the current environment changed as
// given; standard output and error both go to `outPath`.
void Spawn(Child& child, const std::vector<std::string>& argv, const std::filesystem::path& dir,
           const EnvChanges& env, const std::filesystem::path& outPath);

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

    Child server, windowManager;
};

// The game started on an X server in a fresh copy of the data, with the
// window's id once it runs its frames. It records the session (its own
// --record, or one in its folder).
struct LiveGame {
    LiveGame(const XServer& x, const std::vector<std::string>& args, const EnvChanges& extraEnv = {});
    const XServer& x;
    std::filesystem::path dir, output, recording;
    Child process;
    std::string window;  // decimal id, empty until the window is up
    std::string Output() const;
};

struct Geometry {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Geometry& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};
Geometry WindowGeometry(const XServer& x, const std::string& window);  // inside, absolute

// A window's pixels as X shows them (x11_probe shot, through `path`); empty
// when it could not be read.
struct Shot {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
    Rgb at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};
Shot ShootWindow(const XServer& x, const std::string& window, const std::filesystem::path& path);

// The paths of the programs under test.
std::string GameBinary();
std::string ProbeBinary();
