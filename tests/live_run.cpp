/*
 * Runs an X server, a window manager and the game as child processes, and looks at the game's
 * window through command-line tools. StartChild does the forking for all of them and Child keeps
 * the id, reaps the process and ends it. An XServer must be up, with `ok` set, before a LiveGame
 * is started on it, and must outlive it, since the game keeps a reference. Readiness is found by
 * polling with WaitUntil, and the waits for the server's number and for the game also end when
 * that process dies.
 */
#include "live_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "headless_run.h"

extern char** environ;

namespace fs = std::filesystem;

std::string GameBinary() { return LOPSTRIKE_BIN; }
std::string ProbeBinary() { return X11_PROBE_BIN; }

// May block for about ten seconds: Stop waits up to five after each of its two signals.
Child::~Child() { Stop(); }

// Also collects the child. The system hands out an exit status once, so it is stored here at that
// moment, as 128 plus the signal for a killed child (SIGTERM, 15, gives 143). The id is then
// cleared so that no later signal can hit another process that was given the same number.
bool Child::Running() {
    if (pid <= 0) return false;
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == 0) return true;
    if (r == pid) exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    pid = -1;
    return false;
}

int Child::Wait(double seconds) {
    if (!WaitUntil([&] { return !Running(); }, seconds)) return -1;
    return exitCode;
}

void Child::Stop() {
    if (!Running()) return;
    kill(pid, SIGTERM);
    // Wait also gives -1 for a child that ended without a readable status; a positive pid shows
    // that it really is still running.
    if (Wait(5) < 0 && pid > 0) {
        kill(pid, SIGKILL);
        Wait(5);
    }
}

namespace {

// Inherited variables named in `env` are left out first and the new values added after, so no name
// occurs twice. With DISPLAY changed to ":5", an inherited "DISPLAY=:0" disappears and only
// "DISPLAY=:5" is passed on.
std::vector<std::string> ChangedEnvironment(const EnvChanges& env) {
    std::vector<std::string> out;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (env.count(name) == 0) out.push_back(entry);
    }
    for (const auto& [name, value] : env)
        if (value) out.push_back(name + "=" + value);
    return out;
}

void StartChild(Child& child, const std::vector<std::string>& argv, const fs::path& dir, const EnvChanges& env,
                int outFd, int keepFd) {
    // The strings and pointer arrays are built before the fork, and the strings must stay
    // unchanged until execve, because the arrays point into them.
    std::vector<std::string> envStrings = ChangedEnvironment(env);
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (auto& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    child.exitCode = -1;
    // A failed fork leaves -1 here, which Running treats as a child that has ended.
    child.pid = fork();
    if (child.pid == 0) {
        // Should the test program itself die, its X server and game go with it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // _exit and not exit: the copy of the test program must not run its exit handlers or flush
        // its buffered output again. The codes 126 and 127 follow the shell's habit.
        if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(126);
        if (outFd >= 0) {
            dup2(outFd, 1);
            dup2(outFd, 2);
        }
        // Closes what the test program had open, such as the read end of the display pipe. `outFd`
        // can go as well, since 1 and 2 are now copies of it.
        for (int fd = 3; fd < 1024; ++fd)
            if (fd != keepFd) close(fd);
        execve(args[0], args.data(), envp.data());
        _exit(127);
    }
}

}  // namespace

void Spawn(Child& child, const std::vector<std::string>& argv, const fs::path& dir, const EnvChanges& env,
           const fs::path& outPath) {
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    StartChild(child, argv, dir, env, out, -1);
    if (out >= 0) close(out);
}

EnvChanges GameEnv() {
    // Static because EnvChanges holds bare pointers: the text has to outlive this call.
    static const std::string suppressions =
        std::string("print_suppressions=0:suppressions=") + LOPSTRIKE_SOURCE_DIR + "/tests/live_display.supp";
    return EnvChanges{{"SDL_AUDIODRIVER", "dummy"}, {"LSAN_OPTIONS", suppressions.c_str()}};
}

// The condition is tried before the clock is read, so it runs at least once even for 0 seconds. A
// slow condition is not interrupted and can exceed the limit.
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
    const int devNull = open("/dev/null", O_WRONLY);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    StartChild(server, {"/usr/bin/Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-screen", "0", screen,
                        "-nolisten", "tcp", "-noreset"},
               {}, {}, devNull, pipeFds[1]);
    close(pipeFds[1]);
    // Xvfb writes the number of the free display it took once it listens.
    std::string number;
    // Without this, read would block on an empty pipe, and neither the time limit nor a dead
    // server would be noticed.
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
    // The wait also ends when the server dies or time runs out, so success is checked again here.
    if (number.empty() || !server.Running()) {
        if (devNull >= 0) close(devNull);
        return;
    }
    display = ":" + number;
    ok = true;
    if (wantWindowManager) {
        // Ready once it has framed a window of its own.
        StartChild(windowManager, {"/usr/bin/openbox"}, {}, Env(), devNull, -1);
        // Local on purpose: the probe window is closed when this block ends, before any game
        // starts.
        Child window;
        StartChild(window, {ProbeBinary(), "window", "window-manager-ready"}, {}, Env(), devNull, -1);
        ok = WaitUntil([&] {
            std::string id;
            std::istringstream(Run("xdotool search --onlyvisible --name '^window-manager-ready$'")) >> id;
            return !id.empty() && Run("xprop -id " + id + " _NET_FRAME_EXTENTS").find('=') != std::string::npos;
        }, 20);
    }
    if (devNull >= 0) close(devNull);
}

// The map points into `display`, so it may only be used while this object lives. The nullptr
// entries remove settings that could send the game to another display or driver.
EnvChanges XServer::Env() const {
    return EnvChanges{{"DISPLAY", display.c_str()}, {"WAYLAND_DISPLAY", nullptr}, {"SDL_VIDEODRIVER", nullptr},
                      {"XAUTHORITY", nullptr}};
}

// The display setting and the 20-second limit apply to the first program in `command` only. Errors
// are discarded, so a failed command simply gives little or no output.
std::string XServer::Run(const std::string& command) const {
    const std::string full = "DISPLAY=" + display + " timeout 20 " + command + " 2>/dev/null";
    FILE* p = popen(full.c_str(), "r");
    if (!p) return {};
    std::string out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
    return out;
}

LiveGame::LiveGame(const XServer& server, const std::vector<std::string>& args, const EnvChanges& extraEnv)
    : x(server) {
    dir = CopyOfGameData("live");
    output = dir / "output.txt";
    // Later settings win: the server's, then GameEnv's, then the test's own.
    EnvChanges env = x.Env();
    for (const auto& [name, value] : GameEnv()) env[name] = value;
    for (const auto& [name, value] : extraEnv) env[name] = value;
    std::vector<std::string> argv{GameBinary()};
    argv.insert(argv.end(), args.begin(), args.end());
    // The recording, flushed every frame, has its seed once start-up is done.
    recording = dir / "live-session.txt";
    // A --record given by the caller is used as it is. The path should be absolute, because the
    // game runs in `dir` while the test reads the file from its own folder.
    for (size_t i = 0; i + 1 < argv.size(); ++i)
        if (argv[i] == "--record") recording = argv[i + 1];
    if (recording == dir / "live-session.txt") {
        argv.push_back("--record");
        argv.push_back(recording.string());
    }
    Spawn(process, argv, dir, env, output);
    WaitUntil([&] { return ReadFile(recording).find("\nseed ") != std::string::npos || !process.Running(); }, 30);
    // Only now: an OpenGL renderer makes SDL's window anew while the game starts.
    const std::string search = "xdotool search --onlyvisible --pid " + std::to_string(process.pid);
    WaitUntil([&] {
        std::istringstream ids(x.Run(search));
        ids >> window;
        return !window.empty() || !process.Running();
    }, 20);
}

std::string LiveGame::Output() const { return ReadFile(output); }

Geometry WindowGeometry(const XServer& x, const std::string& window) {
    Geometry g;
    std::istringstream in(x.Run("xwininfo -id " + window));
    std::string line;
    while (std::getline(in, line)) {
        // Leaves the field at 0 when the label is absent. Case matters: "Width:" does not match
        // xwininfo's "Border width:" line.
        auto value = [&](const char* label, int* out) {
            const size_t at = line.find(label);
            if (at != std::string::npos) *out = std::atoi(line.c_str() + at + std::strlen(label));
        };
        value("Absolute upper-left X:", &g.x);
        value("Absolute upper-left Y:", &g.y);
        value("Width:", &g.w);
        value("Height:", &g.h);
    }
    return g;
}

Shot ShootWindow(const XServer& x, const std::string& window, const std::filesystem::path& path) {
    Shot s;
    x.Run(ProbeBinary() + " shot " + window + " '" + path.string() + "'");
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int max = 0;
    if (!(in >> magic >> s.width >> s.height >> max) || magic != "P6") return Shot{};
    // Skips the single whitespace byte between the header and the pixels; otherwise every colour
    // would be shifted by one byte.
    in.get();
    s.pixels.resize(size_t(s.width) * size_t(s.height));
    // Reads straight into the vector, which relies on Rgb being three packed bytes: 640 by 480
    // gives 307200 pixels and 921600 bytes.
    in.read(reinterpret_cast<char*>(s.pixels.data()), std::streamsize(s.pixels.size() * 3));
    return s;
}
