/*
 * Starts the game on an X server and handles its window through command-line tools, whose printed
 * answers are parsed. The constructor prepares the folder and environment, starts the process,
 * waits for the recording's seed and only then looks for the window. Its waits also end when time
 * runs out or the game exits, so a test must check that `window` is not empty before passing it
 * on.
 */
#include "live_run.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

EnvChanges GameEnv() {
    return EnvChanges{{"SDL_AUDIODRIVER", "dummy"},
                      {"LSAN_OPTIONS", std::string("print_suppressions=0:suppressions=") + LOPSTRIKE_SOURCE_DIR +
                                           "/tests/support/live_display.supp"}};
}

LiveGame::LiveGame(const XServer& server, const std::vector<std::string>& args, const EnvChanges& extraEnv)
    : x(server) {
    ChildSpec plan;
    plan.dir = dir = CopyOfGameData("live");
    plan.workDir = dir;
    plan.env = x.Env();
    // Later assignments win: `extraEnv` over GameEnv, and both over the server's own variables.
    for (const auto& [name, value] : GameEnv()) plan.env[name] = value;
    for (const auto& [name, value] : extraEnv) plan.env[name] = value;
    plan.args = args;
    // The recording, flushed every frame, has its seed once start-up is done.
    recording = dir / "live-session.txt";
    // Stopping one short of the end guarantees that a value follows the flag. If none is found,
    // the default path stands and the flag is added below.
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--record") recording = args[i + 1];
    if (recording == dir / "live-session.txt") plan.args.insert(plan.args.end(), {"--record", recording.string()});
    process.Start(plan);
    WaitUntil([&] { return ReadFile(recording).find("\nseed ") != std::string::npos || !process.Running(); }, 30);
    // Only now: an OpenGL renderer makes SDL's window anew while the game starts.
    const std::string search = "xdotool search --onlyvisible --pid " + std::to_string(process.pid());
    WaitUntil([&] {
        // Takes the first id if the search prints several; no output leaves `window` empty and the
        // search is repeated.
        std::istringstream ids(x.Run(search));
        ids >> window;
        return !window.empty() || !process.Running();
    }, 20);
}

bool Activate(const XServer& x, const std::string& window) {
    int asked = 0;
    return WaitUntil([&] {
        // Asks on the first poll and every 25th after it, while the active window is checked on
        // each one.
        if (asked++ % 25 == 0) x.Run("xdotool windowactivate " + window);
        std::string active;
        std::istringstream(x.Run("xdotool getactivewindow")) >> active;
        return active == window;
    }, 20);
}

Geometry WindowGeometry(const XServer& x, const std::string& window) {
    Geometry g;
    std::istringstream in(x.Run("xwininfo -id " + window));
    std::string line;
    while (std::getline(in, line)) {
        // A label that is not in the line leaves its field alone, so an answer without any of them
        // gives a geometry of zeros.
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
    // Exactly one whitespace byte separates the header from the pixels. Skipping more could
    // swallow pixel bytes that happen to look like whitespace.
    in.get();
    s.pixels.resize(size_t(s.width) * size_t(s.height));
    // Fills the pixels straight from the file at three bytes each, which requires Rgb to be three
    // bytes without padding.
    in.read(reinterpret_cast<char*>(s.pixels.data()), std::streamsize(s.pixels.size() * 3));
    return s;
}
