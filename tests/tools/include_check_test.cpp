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

struct SourceFile {
    std::string path;  // below src/
    std::string text;
};

struct CheckRun {
    int exitCode = -1;
    std::string output;
};

CheckRun CheckTree(const std::vector<SourceFile>& files) {
    const fs::path dir = MakeTempDir("includes"), src = dir / "src", log = dir / "log.txt";
    fs::create_directories(src);
    for (const SourceFile& f : files) {
        fs::create_directories((src / f.path).parent_path());
        WriteFile(src / f.path, f.text);
    }
    CheckRun run;
    run.exitCode = Shell(Quote(fs::path(LOPSTRIKE_SOURCE_DIR) / "tools/check-includes.sh") + " " + Quote(src) + " >" +
                         Quote(log) + " 2>&1");
    run.output = ReadFile(log);
    return run;
}

struct IncludeCase {
    const char* name;
    std::vector<SourceFile> files;
    const char* breaks;  // the start of the line the script must print; null: the tree is fine
};

const std::vector<IncludeCase> kCases = {
    {"PlatformIncludesPlatformSystemAndSdl",
     {{"platform/blit.h", "#pragma once\n"},
      {"platform/blit.cpp",
       "#include \"platform/blit.h\"\n#include \"blit.h\"\n#include <SDL.h>\n#include <vector>\n"}},
     nullptr},
    {"PlatformIncludesGame",
     {{"platform/blit.cpp", "#include <SDL.h>\n\n#include \"platform/blit.h\"\n#include \"game/state.h\"\n"}},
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
};

// Named in failure messages by its name alone.
void PrintTo(const IncludeCase& c, std::ostream* os) { *os << c.name; }

class IncludeCheck : public ::testing::TestWithParam<IncludeCase> {};

TEST_P(IncludeCheck, PassesGoodTreesAndNamesTheLineThatBreaksALayer) {
    const IncludeCase& c = GetParam();
    const CheckRun run = CheckTree(c.files);
    if (!c.breaks) {
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(run.output, "");
        return;
    }
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_EQ(run.output.rfind(c.breaks, 0), 0u) << run.output;
    EXPECT_EQ(Lines(run.output).size(), 1u) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Trees, IncludeCheck, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<IncludeCase>& param) { return param.param.name; });

TEST(IncludeCheckRun, EveryBreakIsListedAndAMissingFolderIsAnError) {
    const CheckRun run = CheckTree({{"platform/a.cpp", "#include \"app/app.h\"\n"},
                                    {"audio/b.cpp", "#include \"audio/b.h\"\n#include \"app/app.h\"\n"},
                                    {"input/c.cpp", "#include \"input/c.h\"\n"}});
    EXPECT_EQ(run.exitCode, 1);
    const std::vector<std::string> lines = Lines(run.output);
    ASSERT_EQ(lines.size(), 2u) << run.output;
    EXPECT_EQ(lines[0].rfind("src/platform/a.cpp:1: ", 0), 0u) << run.output;
    EXPECT_EQ(lines[1].rfind("src/audio/b.cpp:2: ", 0), 0u) << run.output;

    const fs::path missing = MakeTempDir("includes") / "nothing";
    EXPECT_EQ(Shell(Quote(fs::path(LOPSTRIKE_SOURCE_DIR) / "tools/check-includes.sh") + " " + Quote(missing) +
                    " >/dev/null 2>&1"),
              2);
}

}  // namespace
