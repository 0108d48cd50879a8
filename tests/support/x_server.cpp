/*
 * Starts a private Xvfb and, if asked, openbox, and reports through `ok` whether they came up. The
 * constructor does the waiting, polling with WaitUntil: first for the display number, then for a
 * probe window to get its frame. StartClient and Run both use `display`, so it is set before
 * openbox or a tool starts.
 */
#include "x_server.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <thread>

std::string ProbeBinary() { return X11_PROBE_BIN; }

// `done` is tested before the clock, so it runs at least once even with zero seconds, and a slow
// `done` can overrun the limit.
bool WaitUntil(const std::function<bool()>& done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

XServer::XServer(int width, int height, bool wantWindowManager) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return;
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    ChildSpec xvfb;
    xvfb.program = "/usr/bin/Xvfb";
    xvfb.args = {"-displayfd", std::to_string(pipeFds[1]), "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
    xvfb.output = OutputTo::Null;
    xvfb.keepFd = pipeFds[1];
    server.Start(xvfb);
    close(pipeFds[1]);
    // Xvfb writes the number of the free display it took once it listens.
    std::string number;
    // A blocking read would hold up the loop and its time limit. Digits read in one poll are kept
    // for the next, and a server that exits ends the wait.
    fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
    WaitUntil([&] {
        char c;
        while (read(pipeFds[0], &c, 1) == 1) {
            if (c == '\n') return true;
            number += c;
        }
        return !server.Running();
    }, 20);
    close(pipeFds[0]);
    if (number.empty() || !server.Running()) return;
    display = ":" + number;
    ok = true;
    if (wantWindowManager) {
        // Ready once it has framed a window of its own.
        StartClient(windowManager, "/usr/bin/openbox", {});
        GameChild window;
        StartClient(window, ProbeBinary(), {"window", "window-manager-ready"});
        ok = WaitUntil([&] {
            std::string id;
            std::istringstream(Run("xdotool search --onlyvisible --name '^window-manager-ready$'")) >> id;
            // xprop prints '=' only when the property is set; an empty id means the window is not
            // visible yet.
            return !id.empty() && Run("xprop -id " + id + " _NET_FRAME_EXTENTS").find('=') != std::string::npos;
        }, 20);
    }
}

EnvChanges XServer::Env() const {
    return EnvChanges{{"DISPLAY", display}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", std::nullopt},
                      {"XAUTHORITY", std::nullopt}};
}

bool XServer::StartClient(GameChild& child, const std::string& program, const std::vector<std::string>& args) const {
    ChildSpec plan;
    plan.program = program;
    plan.args = args;
    plan.env = Env();
    plan.output = OutputTo::Null;
    return child.Start(plan);
}

std::string XServer::Run(const std::string& command) const { return ShellOutput(command, {{"DISPLAY", display}}, 20); }
