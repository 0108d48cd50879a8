// Each script command, well formed and malformed, read as one line after a
// `frames 9` line: what it sets, or the reason it is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fresh_start.h"
#include "session/headless.h"
#include "session/session_state.h"
#include "temp_files.h"

namespace {

using ScriptLinesTest = FreshStart;

// What a read line left, as one short text: the settings that differ from a
// fresh start and every frame's entry.
std::string Summary() {
    const session::HeadlessState& s = session::Headless();
    const session::HeadlessState fresh;
    std::string text;
    auto add = [&](const std::string& part) { text += (text.empty() ? "" : " ") + part; };
    if (s.seed != fresh.seed) add("seed=" + std::to_string(s.seed));
    if (s.clock != fresh.clock) add("clock=" + std::to_string(s.clock));
    if (s.step != fresh.step) add("step=" + std::to_string(s.step));
    if (s.frames != 9) add("frames=" + std::to_string(s.frames));
    if (s.rgb555) add("rgb555");
    if (s.autoplay) add("autoplay");
    for (const std::string& step : s.failedSteps) add("fail=" + step);
    for (const session::ScriptFrame& f : s.events) {
        std::string e = "@" + std::to_string(f.frame);
        if (f.moveX || f.moveY) e += " move=" + std::to_string(f.moveX) + "," + std::to_string(f.moveY);
        if (f.setsButtons) e += " buttons=" + std::to_string(f.buttons);
        if (f.esc) e += " esc";
        if (f.dump) e += " dump";
        for (uint32_t t : f.ticks) e += " tick=" + std::to_string(t);
        for (const std::string& shot : f.shots) e += " shot=" + shot;
        add(e);
    }
    return text;
}

struct LineCase {
    const char* line;
    const char* result;  // the summary, or "refused: " and the reason
};

const LineCase kLines[] = {
    // Blank lines and comments.
    {"", ""},
    {"   \t ", ""},
    {"# seed 5", ""},
    {"seed 5 # the same game each time", "seed=5"},
    // seed, clock, step, frames: one number.
    {"seed 0", "seed=0"},
    {"seed 4294967295", "seed=4294967295"},
    {"seed 4294967296", "refused: expects one number"},
    {"seed -1", "refused: expects one number"},
    {"seed", "refused: expects one number"},
    {"seed 1 2", "refused: expects one number"},
    {"seed x", "refused: expects one number"},
    {"seed +5", "refused: expects one number"},
    {"seed 5x", "refused: expects one number"},
    {"clock 4294967000", "clock=4294967000"},
    {"clock", "refused: expects one number"},
    {"step 15", "step=15"},
    {"step 14", "refused: step must be 15 or more"},
    {"step 99999999999", "refused: expects one number"},
    {"frames 1", "frames=1"},
    {"frames 0", "refused: frames must be 1 or more: frame 1 is the first"},
    {"frames two", "refused: expects one number"},
    // fail NAME: the steps a recording keeps.
    {"fail sound", "fail=sound"},
    {"fail music", "fail=music"},
    {"fail soundfont", "fail=soundfont"},
    {"fail display", "refused: expects: fail sound|music|soundfont"},
    {"fail", "refused: expects: fail sound|music|soundfont"},
    {"fail sound music", "refused: expects: fail sound|music|soundfont"},
    // rgb555, autoplay: no argument.
    {"rgb555", "rgb555"},
    {"autoplay", "autoplay"},
    {"rgb555 1", "refused: takes no argument"},
    {"autoplay on", "refused: takes no argument"},
    // Unknown commands, and a command's case.
    {"Seed 5", "refused: unknown command"},
    {"jump 5", "refused: unknown command"},
    {"frame 5", "refused: unknown command"},
    // at FRAME COMMAND.
    {"at", "refused: expects: at FRAME COMMAND ..."},
    {"at 3", "refused: expects: at FRAME COMMAND ..."},
    {"at 0 dump", "refused: expects: at FRAME COMMAND ..."},
    {"at -1 dump", "refused: expects: at FRAME COMMAND ..."},
    {"at 4294967296 dump", "refused: expects: at FRAME COMMAND ..."},
    {"at x dump", "refused: expects: at FRAME COMMAND ..."},
    {"at 4294967295 dump", "@4294967295 dump"},
    {"at 3 jump", "refused: unknown frame command"},
    {"at 3 Dump", "refused: unknown frame command"},
    {"at 3 move 5 -7", "@3 move=5,-7"},
    {"at 3 move -2147483648 2147483647", "@3 move=-2147483648,2147483647"},
    {"at 3 move 2147483648 0", "refused: expects: at FRAME move DX DY"},
    {"at 3 move 5", "refused: expects: at FRAME move DX DY"},
    {"at 3 move 5 6 7", "refused: expects: at FRAME move DX DY"},
    {"at 3 move 5 y", "refused: expects: at FRAME move DX DY"},
    {"at 3 buttons L", "@3 buttons=1"},
    {"at 3 buttons R", "@3 buttons=2"},
    {"at 3 buttons M", "@3 buttons=4"},
    {"at 3 buttons LRM", "@3 buttons=7"},
    {"at 3 buttons -", "@3 buttons=0"},
    {"at 3 buttons l", "refused: expects: at FRAME buttons L|R|M|-"},
    {"at 3 buttons L-", "refused: expects: at FRAME buttons L|R|M|-"},
    {"at 3 buttons", "refused: expects: at FRAME buttons L|R|M|-"},
    {"at 3 buttons L R", "refused: expects: at FRAME buttons L|R|M|-"},
    {"at 3 esc", "@3 esc"},
    {"at 3 dump", "@3 dump"},
    {"at 3 esc now", "refused: takes no argument"},
    {"at 3 dump here", "refused: takes no argument"},
    {"at 3 ticks 7", "@3 tick=7"},
    {"at 3 ticks 0 4294967295 7", "@3 tick=0 tick=4294967295 tick=7"},
    {"at 3 ticks", "refused: expects: at FRAME ticks T1 T2 ..."},
    {"at 3 ticks 7 -1", "refused: expects: at FRAME ticks T1 T2 ..."},
    {"at 3 shot out.bmp", "@3 shot=out.bmp"},
    {"at 3 shot", "refused: expects: at FRAME shot PATH"},
    {"at 3 shot a b", "refused: expects: at FRAME shot PATH"},
    // Words are split at any run of spaces and tabs.
    {"  at\t3   move  1\t2  ", "@3 move=1,2"},
};

// A script of `frames 9` and the line; the reason is said for line 2.
std::string Read(const std::string& line) {
    const std::filesystem::path path = MakeTempDir("script-lines") / "script.txt";
    WriteFile(path, "frames 9\n" + line + "\n");
    session::ScriptError error;
    const bool read = session::LoadScript(path.c_str(), &error);
    const std::string said = error.text;
    const std::string prefix = "line 2: ";
    if (read) return Summary();
    if (error.line != 2 || said.compare(0, prefix.size(), prefix) != 0) return "unexpected error: " + said;
    // The reason, then ": " and the line as written.
    const std::string tail = ": " + line;
    if (said.size() < tail.size() || said.compare(said.size() - tail.size(), tail.size(), tail) != 0)
        return "the line is not quoted: " + said;
    return "refused: " + said.substr(prefix.size(), said.size() - prefix.size() - tail.size());
}

TEST_F(ScriptLinesTest, EachCommandWellFormedAndMalformed) {
    for (const LineCase& c : kLines) {
        session::ResetScriptForTests();
        EXPECT_EQ(Read(c.line), c.result) << "line: \"" << c.line << "\"";
    }
}

// The lines of one frame add up in its one entry, a later setting wins, and
// the frames come out in order whatever order the lines name them in.
TEST_F(ScriptLinesTest, LinesOfAFrameAddUpAndFramesComeInOrder) {
    const std::filesystem::path path = MakeTempDir("script-lines") / "script.txt";
    WriteFile(path,
              "frames 9\nseed 3\nseed 4\nfail sound\nfail music\n"
              "at 5 move 1 2\nat 2 dump\nat 5 move -3 1\nat 5 ticks 10\nat 5 ticks 11 12\n"
              "at 5 buttons L\nat 5 buttons -\nat 5 shot a.bmp\nat 5 shot b.bmp\n");
    session::ScriptError error;
    ASSERT_TRUE(session::LoadScript(path.c_str(), &error)) << error.text;
    EXPECT_EQ(Summary(), "seed=4 fail=sound fail=music @2 dump "
                         "@5 move=-2,3 buttons=0 tick=10 tick=11 tick=12 shot=a.bmp shot=b.bmp");
}

// Without a `frames` line a script runs to the last frame it names.
TEST_F(ScriptLinesTest, FramesDefaultToTheLastNamed) {
    const std::filesystem::path path = MakeTempDir("script-lines") / "script.txt";
    WriteFile(path, "at 7 dump\nat 3 esc\n");
    session::ScriptError error;
    ASSERT_TRUE(session::LoadScript(path.c_str(), &error)) << error.text;
    EXPECT_EQ(session::Headless().frames, 8u);
}

}  // namespace
