// tools/check-includes.sh on small source trees of the test's own: each tree
// holds the files of one case, and the script must pass it or name the file
// and line that breaks the layers.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "headless_run.h"
#include "install_fixture.h"

namespace fs = std::filesystem;

namespace {

// Writes small source trees to a temporary folder, runs the include checker script on them through
// the shell and compares its exit code and printed lines with what is expected. The cases sit in
// one table and run as a parameterized test, each with its own tree, where a case either passes
// silently or yields exactly one complaint. Separate tests cover the printed table, several breaks
// in one run and a folder that does not exist. The exit codes told apart are 0 for a good tree, 1
// for breaks and 2 for a missing folder.
struct SourceFile {
    std::string path;  // below src/
    std::string text;
};

// The result of one run of the script. The output holds standard output and standard error
// together, so an unexpected shell or script error also shows up in the comparisons and failure
// messages.
struct CheckRun {
    int exitCode = -1;
    std::string output;
};

// Builds the tree below a src folder of its own, runs the script on that folder and collects the
// result. The log lies beside src and not in it, so the redirected output never becomes part of
// the tree being checked. Nothing is asserted here: callers decide which exit code and output are
// right.
CheckRun CheckTree(const std::vector<SourceFile>& files) {
    const fs::path dir = MakeTempDir("includes"), src = dir / "src", log = dir / "log.txt";
    fs::create_directories(src);
    for (const SourceFile& f : files) {
        // Makes all folders on the way, such as platform/sub for platform/sub/a.cpp. For a file
        // directly in src the parent is src itself, which already exists, and the call then does
        // nothing.
        fs::create_directories((src / f.path).parent_path());
        WriteFile(src / f.path, f.text);
    }
    CheckRun run;
    // Standard error is redirected after standard output, so that both end up in the log; in the
    // other order the errors would go to the test's own output.
    run.exitCode = Shell(Quote(fs::path(LOPSTRIKE_SOURCE_DIR) / "tools/check-includes.sh") + " " + Quote(src) + " >" +
                         Quote(log) + " 2>&1");
    run.output = ReadFile(log);
    return run;
}

// One row of the case table: a tree and the verdict expected for it. The name also becomes part of
// the test's name, so it has to be unique and made of letters, digits and underscores.
struct IncludeCase {
    const char* name;
    std::vector<SourceFile> files;
    const char* breaks;  // the start of the line the script must print; null: the tree is fine
};

const std::vector<IncludeCase> kCases = {
    {"PlatformIncludesPlatformSystemAndStd",
     {{"platform/blit.h", "#pragma once\n"},
      {"platform/blit.cpp",
       "#include \"platform/blit.h\"\n#include \"blit.h\"\n#include <unistd.h>\n#include <vector>\n"}},
     nullptr},
    {"PlatformIncludesGame",
     {{"platform/blit.cpp", "#include <vector>\n\n#include \"platform/blit.h\"\n#include \"game/state.h\"\n"}},
     "src/platform/blit.cpp:4: includes \"game/state.h\""},
    {"PlatformClimbsOutOfItsFolder",
     {{"platform/sub/a.cpp", "#include \"../../audio/music.h\"\n"}, {"audio/music.h", "#pragma once\n"}},
     "src/platform/sub/a.cpp:1: includes \"../../audio/music.h\""},
    {"PlatformIncludesOurCodeInAngles",
     {{"platform/a.cpp", "  #  include <session/frame.h>\n"}},
     "src/platform/a.cpp:1: includes <session/frame.h>"},
    {"UpperLayersIncludeEachOtherAndPlatform",
     {{"game/hud.cpp", "#include \"game/hud.h\"\n#include \"graphics/display.h\"\n#include \"platform/clock.h\"\n"},
      {"app/main.cpp", "#include \"app/app.h\"\n"}},
     nullptr},
    {"GraphicsIncludesApp",
     {{"graphics/display.cpp", "#include \"graphics/display.h\"\n\n#include \"app/app.h\"\n"}},
     "src/graphics/display.cpp:3: includes \"app/app.h\""},
    {"SessionHeaderIncludesApp",
     {{"session/frame.h", "#pragma once\n#include <app/app.h>\n"}},
     "src/session/frame.h:2: includes <app/app.h>"},
    {"CommentedIncludeIsNoInclude", {{"input/mouse.cpp", "// #include \"app/app.h\" was here once\n"}}, nullptr},
    // Our folders, row by row: each layer includes those below it, never one above.
    {"GameIncludesEngineSessionAndPixels",
     {{"game/hud.cpp", "#include \"audio/a.h\"\n#include \"input/m.h\"\n#include \"core/c.h\"\n"
                       "#include \"session/s.h\"\n#include \"platform/pixels/blit.h\"\n"}},
     nullptr},
    {"GameIncludesTheDesktopMachine",
     {{"game/hud.cpp", "#include \"game/hud.h\"\n#include \"platform/desktop/window.h\"\n"}},
     "src/game/hud.cpp:2: includes \"platform/desktop/window.h\""},
    {"AudioIncludesGraphics", {{"audio/music.cpp", "#include \"graphics/display.h\"\n"}},
     "src/audio/music.cpp:1: includes \"graphics/display.h\""},
    {"CoreIncludesInput", {{"core/fatal_error.cpp", "#include \"input/mouse.h\"\n"}},
     "src/core/fatal_error.cpp:1: includes \"input/mouse.h\""},
    {"SessionIncludesCore", {{"session/devices.cpp", "#include \"core/random.h\"\n"}},
     "src/session/devices.cpp:1: includes \"core/random.h\""},
    {"AppIncludesTheBrowserMachineButNotTheDesktops",
     {{"app/main_web.cpp", "#include \"platform/web/machine.h\"\n"},
      {"app/main.cpp", "#include \"platform/process.h\"\n#include \"platform/desktop/window.h\"\n"}},
     "src/app/main.cpp:2: includes \"platform/desktop/window.h\""},
    {"MachinesIncludeTheSharedPlatformAndPixels",
     {{"platform/desktop/window.cpp", "#include \"platform/window.h\"\n#include \"platform/pixels/blit.h\"\n"},
      {"platform/web/window.cpp", "#include \"platform/window.h\"\n#include \"platform/web/machine.h\"\n"},
      {"platform/pixels/blit.cpp", "#include \"platform/pixels/surface.h\"\n"}},
     nullptr},
    {"PixelsIncludeTheSharedPlatform", {{"platform/pixels/blit.cpp", "#include \"platform/display.h\"\n"}},
     "src/platform/pixels/blit.cpp:1: includes \"platform/display.h\""},
    {"SharedPlatformIncludesAMachine", {{"platform/mouse.cpp", "#include \"platform/desktop/mouse_device.h\"\n"}},
     "src/platform/mouse.cpp:1: includes \"platform/desktop/mouse_device.h\""},
    {"OneMachineIncludesTheOther", {{"platform/web/files.cpp", "#include \"platform/desktop/files.h\"\n"}},
     "src/platform/web/files.cpp:1: includes \"platform/desktop/files.h\""},
    {"PixelsIncludeAMachine", {{"platform/pixels/blit.cpp", "#include \"platform/web/machine.h\"\n"}},
     "src/platform/pixels/blit.cpp:1: includes \"platform/web/machine.h\""},
    // Outside headers: SDL and FluidSynth on the desktop, emscripten in the browser.
    {"DesktopIncludesSdlAndFluidSynth",
     {{"platform/desktop/sound.cpp", "#include <SDL.h>\n#include <SDL_mixer.h>\n#include <fluidsynth.h>\n"}}, nullptr},
    {"WebIncludesSdl", {{"platform/web/sound.cpp", "#include <cstdio>\n#include <SDL.h>\n"}},
     "src/platform/web/sound.cpp:2: includes <SDL.h>"},
    {"PixelsIncludeSdl", {{"platform/pixels/blit.cpp", "#include <SDL2/SDL_surface.h>\n"}},
     "src/platform/pixels/blit.cpp:1: includes <SDL2/SDL_surface.h>"},
    {"GameIncludesSdl", {{"game/hud.cpp", "#include <SDL.h>\n"}}, "src/game/hud.cpp:1: includes <SDL.h>"},
    {"WebIncludesEmscripten", {{"platform/web/machine.cpp", "#include <emscripten.h>\n#include <emscripten/html5.h>\n"}},
     nullptr},
    {"DesktopIncludesFluidSynthTypesOnly", {{"platform/desktop/synth.h", "#include <fluidsynth/types.h>\n"}}, nullptr},
    {"DesktopIncludesEmscripten", {{"platform/desktop/machine.cpp", "#include <emscripten/html5.h>\n"}},
     "src/platform/desktop/machine.cpp:1: includes <emscripten/html5.h>"},
    {"AppIncludesEmscripten", {{"app/main_web.cpp", "#include <emscripten.h>\n"}},
     "src/app/main_web.cpp:1: includes <emscripten.h>"},
    {"SharedPlatformIncludesFluidSynth", {{"platform/midi_synth.cpp", "#include <fluidsynth.h>\n"}},
     "src/platform/midi_synth.cpp:1: includes <fluidsynth.h>"},
    {"SharedPlatformIncludesSdl", {{"platform/mouse_reading.cpp", "#include <cstdint>\n#include <SDL.h>\n"}},
     "src/platform/mouse_reading.cpp:2: includes <SDL.h>"},
    {"SharedPlatformIncludesEmscripten", {{"platform/clock.cpp", "#include <emscripten.h>\n"}},
     "src/platform/clock.cpp:1: includes <emscripten.h>"},
    // The operating system's headers only below the session, in the platform.
    {"PlatformIncludesSystemHeaders",
     {{"platform/files.cpp", "#include <unistd.h>\n#include <fcntl.h>\n#include <sys/stat.h>\n#include <filesystem>\n"},
      {"platform/desktop/process.cpp", "#include <signal.h>\n#include <dlfcn.h>\n#include <sys/prctl.h>\n"},
      {"platform/web/files.cpp", "#include <dirent.h>\n"}},
     nullptr},
    {"SessionIncludesUnistd", {{"session/recorder.cpp", "#include <cstdio>\n#include <unistd.h>\n"}},
     "src/session/recorder.cpp:2: includes <unistd.h>"},
    {"SessionIncludesSysStat", {{"session/script.cpp", "#include <sys/stat.h>\n"}},
     "src/session/script.cpp:1: includes <sys/stat.h>"},
    {"GraphicsIncludesFilesystem", {{"graphics/display.cpp", "#include <filesystem>\n"}},
     "src/graphics/display.cpp:1: includes <filesystem>"},
    {"AppIncludesFcntl", {{"app/desktop/kept.cpp", "#include <fcntl.h>\n"}}, "src/app/desktop/kept.cpp:1: includes <fcntl.h>"},
    {"PixelsIncludeSystemHeaders", {{"platform/pixels/bmp.cpp", "#include <unistd.h>\n"}},
     "src/platform/pixels/bmp.cpp:1: includes <unistd.h>"},
    // The standard library anywhere; vector instructions only in the platform.
    {"EveryLayerIncludesTheStandardLibrary",
     {{"game/a.cpp", "#include <vector>\n#include <cstdio>\n#include <system_error>\n#include <string.h>\n"},
      {"core/b.cpp", "#include <atomic>\n#include <stdint.h>\n"}, {"platform/pixels/c.cpp", "#include <algorithm>\n"}},
     nullptr},
    {"PixelsIncludeVectorInstructions", {{"platform/pixels/blit_rows.cpp", "#include <immintrin.h>\n"}}, nullptr},
    {"GraphicsIncludesVectorInstructions", {{"graphics/redraw.cpp", "#include <immintrin.h>\n"}},
     "src/graphics/redraw.cpp:1: includes <immintrin.h>"},
    {"AnUnknownOutsideHeader", {{"platform/desktop/x.cpp", "#include <X11/Xlib.h>\n"}},
     "src/platform/desktop/x.cpp:1: includes <X11/Xlib.h>: an outside header the include table does not name"},
    // Folders: the longest of the table holds a file; one it lacks is a break.
    {"SubfolderBelongsToItsLayer", {{"app/desktop/kept.cpp", "#include \"game/hud.h\"\n"}}, nullptr},
    {"FolderTheTableLacks", {{"tools/x.cpp", "#include <vector>\n"}},
     "src/tools/x.cpp: in a folder the include table does not name"},
    {"FileAtTheTopOfSrc", {{"main.cpp", "#include <vector>\n"}}, "src/main.cpp: in a folder the include table does not name"},
};

// Named in failure messages by its name alone.
void PrintTo(const IncludeCase& c, std::ostream* os) { *os << c.name; }

// An empty fixture is enough, since each case gets its tree from CheckTree and shares no state
// with the others.
class IncludeCheck : public ::testing::TestWithParam<IncludeCase> {};

// The case's breaks pointer picks the branch: null asks for exit code 0 and silence, a text asks
// for exit code 1 and one line starting with it.
TEST_P(IncludeCheck, PassesGoodTreesAndNamesTheLineThatBreaksALayer) {
    const IncludeCase& c = GetParam();
    const CheckRun run = CheckTree(c.files);
    if (!c.breaks) {
        EXPECT_EQ(run.exitCode, 0) << run.output;
        // A good tree must print nothing at all, so even a harmless notice from the script would
        // fail these cases.
        EXPECT_EQ(run.output, "");
        return;
    }
    // Exactly 1, not just any failure: a missing folder gives 2, and a script that could not be
    // started gives yet another code.
    EXPECT_EQ(run.exitCode, 1) << run.output;
    // With start position 0, rfind can match only at the very beginning, so this is a starts-with
    // test. A result of 0 means the output starts with the text; if it appears later or not at
    // all, the result is npos.
    EXPECT_EQ(run.output.rfind(c.breaks, 0), 0u) << run.output;
    EXPECT_EQ(Lines(run.output).size(), 1u) << run.output;
}

// The lambda replaces the default numbering with the row's name, so a case can be picked with a
// test filter, for instance one ending in /GameIncludesSdl. Two rows with the same name would be
// rejected when the tests are registered.
INSTANTIATE_TEST_SUITE_P(Trees, IncludeCheck, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<IncludeCase>& param) { return param.param.name; });

// The table, printed for the docs: one row for each folder, the planned
// machines' among them, whether or not they exist yet.
TEST(IncludeCheckRun, PrintsItsTable) {
    const fs::path log = MakeTempDir("includes") / "table.txt";
    // Stops the test on failure, as there would be no table to read. Standard error is not
    // redirected here, so it stays visible and does not mix with the rows.
    ASSERT_EQ(Shell(Quote(fs::path(LOPSTRIKE_SOURCE_DIR) / "tools/check-includes.sh") + " --table >" + Quote(log)), 0);
    const std::vector<std::string> lines = Lines(ReadFile(log));
    std::vector<std::string> folders;
    // Picks out the table rows: they start in the first column and contain a bar, which leaves out
    // indented lines, blank lines and plain text. The folder is the text up to the first space, so
    // a row starting with "game |" gives "game".
    for (const std::string& line : lines)
        if (!line.empty() && line[0] != ' ' && line.find('|') != std::string::npos)
            folders.push_back(line.substr(0, line.find(' ')));
    // Compared as a list, so the order of the rows counts as well as their names. The first entry,
    // "folder", is the heading of the column.
    EXPECT_EQ(folders, (std::vector<std::string>{"folder", "app", "game", "graphics", "audio", "input", "core", "session",
                                                 "platform", "platform/pixels", "platform/desktop", "platform/web"}));
}

TEST(IncludeCheckRun, EveryBreakIsListedAndAMissingFolderIsAnError) {
    // The tree has two breaks and one clean file, and lists platform before audio. The expected
    // output has audio first, which shows that the order comes from the paths and not from the
    // order in which the files were written.
    const CheckRun run = CheckTree({{"platform/a.cpp", "#include \"app/app.h\"\n"},
                                    {"audio/b.cpp", "#include \"audio/b.h\"\n#include \"app/app.h\"\n"},
                                    {"input/c.cpp", "#include \"input/c.h\"\n"}});
    EXPECT_EQ(run.exitCode, 1);
    // In the order of the files' paths.
    const std::vector<std::string> lines = Lines(run.output);
    // The lines are indexed next, so a wrong count has to end the test here.
    ASSERT_EQ(lines.size(), 2u) << run.output;
    EXPECT_EQ(lines[0].rfind("src/audio/b.cpp:2: ", 0), 0u) << run.output;
    EXPECT_EQ(lines[1].rfind("src/platform/a.cpp:1: ", 0), 0u) << run.output;

    // The temporary folder exists but nothing inside it does. Its exit code of 2 lets a caller
    // tell a mistyped path from a tree that breaks the rules.
    const fs::path missing = MakeTempDir("includes") / "nothing";
    EXPECT_EQ(Shell(Quote(fs::path(LOPSTRIKE_SOURCE_DIR) / "tools/check-includes.sh") + " " + Quote(missing) +
                    " >/dev/null 2>&1"),
              2);
}

}  // namespace
