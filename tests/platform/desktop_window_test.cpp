// The window as the desktop sees it, under an X server of the test's own: the
// icon the desktop entry has (window managers and task bars show it), the
// class the entry names, and a start without data that says so where the
// player looks.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "headless_run.h"
#include "live_run.h"
#include "png_fixture.h"

namespace fs = std::filesystem;

namespace {

const EnvChanges kOwnScaling{{"SDL_RENDER_DRIVER", "software"}};

// The numbers of a 32-bit property as xprop prints them.
std::vector<uint32_t> CardinalProperty(const XServer& x, const std::string& window, const std::string& name) {
    const std::string out = x.Run("xprop -id " + window + " -notype -f " + name + " 32c " + name);
    std::vector<uint32_t> values;
    const size_t equals = out.find('=');
    if (equals == std::string::npos) return values;
    std::istringstream in(out.substr(equals + 1));
    std::string item;
    while (std::getline(in, item, ',')) values.push_back(uint32_t(std::stoul(item)));
    return values;
}

// A string property's values, as xprop quotes them.
std::vector<std::string> StringProperty(const XServer& x, const std::string& window, const std::string& name) {
    const std::string out = x.Run("xprop -id " + window + " " + name);
    std::vector<std::string> values;
    for (size_t open = out.find('"'); open != std::string::npos; open = out.find('"', out.find('"', open + 1) + 1)) {
        const size_t close = out.find('"', open + 1);
        if (close == std::string::npos) break;
        values.push_back(out.substr(open + 1, close - open - 1));
    }
    return values;
}

std::string DesktopEntryValue(const std::string& key) {
    const std::string entry =
        ReadFile(fs::path(LOPSTRIKE_SOURCE_DIR) / "desktop" / "io.github.lopstrike.Lopstrike.desktop");
    for (const std::string& line : Lines(entry))
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    return "";
}

TEST(DesktopWindow, TheWindowShowsTheDesktopIconAndTheClassItsEntryNames) {
    XServer x(1024, 768, false);
    ASSERT_TRUE(x.ok);
    const fs::path work = MakeTempDir("window-icon");
    WriteFile(work / "replay.txt", "frames 5000\n");  // real time: the game waits to be stopped
    LiveGame game(x, {"--windowed", "--replay", (work / "replay.txt").string()}, kOwnScaling);
    ASSERT_FALSE(game.window.empty()) << game.Output();

    const PngPicture icon = ReadStoredPng(fs::path(LOPSTRIKE_DATA) / ".." / "icons" / "lopstrike-64.png");
    ASSERT_EQ(icon.error, "");
    ASSERT_EQ(icon.width, 64);
    const std::vector<uint32_t> property = CardinalProperty(x, game.window, "_NET_WM_ICON");
    // Width, height, then one ARGB value a pixel, row by row: that icon alone.
    ASSERT_EQ(property.size(), 2u + 64u * 64u) << "no icon of 64x64 on the window";
    EXPECT_EQ(property[0], 64u);
    EXPECT_EQ(property[1], 64u);
    int differing = 0;
    for (int i = 0; i < 64 * 64; ++i) {
        const Rgba& p = icon.pixels[size_t(i)];
        const uint32_t argb = uint32_t(p.a) << 24 | uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b;
        differing += property[2 + size_t(i)] != argb;
    }
    EXPECT_EQ(differing, 0) << "pixels unlike the installed 64x64 icon";

    // WM_CLASS is the instance, then the class; the entry's key names the class.
    const std::vector<std::string> wmClass = StringProperty(x, game.window, "WM_CLASS");
    ASSERT_EQ(wmClass.size(), 2u);
    EXPECT_FALSE(DesktopEntryValue("StartupWMClass").empty()) << "the desktop entry names no window class";
    EXPECT_EQ(wmClass[1], DesktopEntryValue("StartupWMClass"));
}

// Started where there is no data (the natural first try from the source
// folder), the game says so in a box over its window, naming the folder it
// looked in and how to start it, and ends with 1 once the box is closed.
TEST(DesktopWindow, WithoutItsDataTheGameSaysSoInABoxAndEndsWithOne) {
    XServer x(1024, 768, false);
    ASSERT_TRUE(x.ok);
    const fs::path dir = MakeTempDir("no-data-box");
    ChildSpec plan;
    plan.dir = plan.workDir = dir;
    plan.env = x.Env();
    for (const auto& [name, value] : GameEnv()) plan.env[name] = value;
    plan.env["SDL_RENDER_DRIVER"] = "software";
    GameChild game;
    game.Start(plan);
    // SDL names the box in a way xdotool cannot read; xwininfo can.
    std::string box;
    WaitUntil([&] {
        std::istringstream tree(x.Run("xwininfo -root -tree"));
        for (std::string line; std::getline(tree, line);)
            if (line.find(" \"Error Message\": ") != std::string::npos) std::istringstream(line) >> box;
        return !box.empty() || !game.Running();
    }, 30);
    ASSERT_FALSE(box.empty()) << "no box was shown\n" << ReadFile(dir / "output.txt");
    EXPECT_TRUE(game.Running()) << "the box waits for the player";
    const std::string out = ReadFile(dir / "output.txt");
    const std::string folder = fs::canonical(dir).string() + "/gfx";
    EXPECT_NE(out.find("No picture of the game could be read in " + folder), std::string::npos) << out;
    EXPECT_NE(out.find("make play"), std::string::npos) << out;
    x.Run(ProbeBinary() + " close " + box);
    EXPECT_EQ(game.Wait(30), 1) << ReadFile(dir / "output.txt");
}

}  // namespace
