// The fixture's promise: whatever a test leaves behind, the game started in
// this process afterwards plays exactly as the program does from a fresh
// start, dump for dump.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/application.h"
#include "core/random.h"
#include "fresh_start.h"
#include "game/states.h"
#include "graphics/display.h"
#include "headless_run.h"
#include "platform/display.h"
#include "session/headless.h"
#include "session/session.h"
#include "session/recorder.h"
#include "session/devices.h"

namespace fs = std::filesystem;

namespace {

using FreshStartTest = FreshStart;

// A game with kills, sounds, song changes and a landing, played by the script's mouse.
std::string PlayedScript() {
    return "seed 13\nframes 700\nat 2 buttons L\n" + SweepLines(700, {300, 360, 420}, 16, 2) +
           "at 150 dump\nat 400 dump\nat 700 dump\n";
}

// What `lopstrike --headless --script` does, in this process: the dumps it wrote.
std::vector<nlohmann::json> PlayHere(const std::string& script, const char* failStep = nullptr,
                                     const fs::path& recording = {}, bool passByPass = false) {
    const fs::path work = MakeTempDir("here");
    const fs::path data = CopyOfGameData("here-data");
    WriteFile(work / "script.txt", script);
    const std::string scriptPath = (work / "script.txt").string();
    const std::string dumpPath = (work / "dump.jsonl").string();
    session::ScriptError error;
    EXPECT_TRUE(session::LoadScript(scriptPath.c_str(), &error)) << error.text;
    char why[256] = "";
    EXPECT_TRUE(session::OpenDumpOutput(dumpPath.c_str(), why, sizeof why)) << why;
    if (!recording.empty()) {
        EXPECT_TRUE(session::StartRecording(recording.c_str(), true, why, sizeof why)) << why;
    }
    session::LaunchOptions options;
    options.headless = true;
    options.scriptPath = scriptPath.c_str();
    options.dumpPath = dumpPath.c_str();
    options.failStep = failStep;
    fs::current_path(data);
    if (passByPass) {
        // As a host that owns the loop drives it: one pass at a time.
        EXPECT_TRUE(StartApplication(options));
        while (RunLoopPass()) {
        }
        EXPECT_EQ(StopApplication(), 0);
    } else {
        EXPECT_EQ(RunGame(options), 0);
    }
    // The game leaves its clipper to the end of the process, which this is not.
    plat::ReleaseClipper(screenClipper);
    screenClipper = nullptr;
    std::vector<nlohmann::json> dumps;
    std::istringstream lines(ReadFile(dumpPath));
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) dumps.push_back(nlohmann::json::parse(line));
    return dumps;
}

// Dump for dump, naming only what differs.
void ExpectSameDumps(const std::vector<nlohmann::json>& got, const std::vector<nlohmann::json>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_TRUE(got[i] == want[i]) << "dump " << i << ": " << nlohmann::json::diff(want[i], got[i]).dump();
}

TEST_F(FreshStartTest, AfterAnyTestTheGamePlaysAsFromAFreshStart) {
    const ChildResult program = RunHeadless(PlayedScript());
    ASSERT_EQ(program.exitCode, 0) << program.output;
    ASSERT_EQ(program.dumps.size(), 4u);
    EXPECT_GT(program.last()["progress"]["bodyCount"].get<int>(), 0) << "a game with kills and sounds";
    ExpectSameDumps(PlayHere(PlayedScript()), program.dumps);

    // A run unlike it in every way the platform remembers: another script
    // with the built-in player, no sound card, a 5-5-5 screen and a
    // recording; then a game left started, with a changed environment.
    PlayHere("seed 3\nclock 4000000000\nstep 20\nrgb555\nautoplay\nframes 900\nat 900 dump\n",
             "sound", MakeTempDir("dirty") / "session.txt");
    setenv("SDL_SOUNDFONTS", "/nonexistent/none.sf2", 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    fs::current_path(MakeTempDir("elsewhere"));
    session::LaunchOptions options;
    options.headless = true;
    options.failStep = "mouse";
    const char* why = "";
    ASSERT_TRUE(session::StartSession(options, &why)) << why;
    mainWindow = session::CreateMainWindow("Lopstrike");
    session::OverrideVirtualTick(77);
    GameInit();
    StartGame();
    SeedRandom(99);

    ResetToFreshStart();
    ExpectSameDumps(PlayHere(PlayedScript()), program.dumps);
}

TEST_F(FreshStartTest, TheLoopDrivenPassByPassPlaysAsTheProgram) {
    const std::string script = PlayedScript() + "at 650 esc\n";
    const ChildResult program = RunHeadless(script);
    ASSERT_EQ(program.exitCode, 0) << program.output;
    ASSERT_EQ(program.dumps.size(), 3u) << "Esc ends it before the last dump";
    ExpectSameDumps(PlayHere(script, nullptr, {}, true), program.dumps);
}

}  // namespace
