// The soundfonts SDL_SOUNDFONTS lists, split at ';' or ':': the first that
// loads gives the songs their instruments, each one tried before it that does
// not load is named on standard error with why, and none can hang start-up.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "dummy_drivers_run.h"
#include "headless_run.h"

namespace fs = std::filesystem;

namespace {

const std::string kPackaged = "/usr/share/sounds/sf2/TimGM6mb.sf2";

struct Fonts {
    fs::path dir = MakeTempDir("soundfonts");
    std::string pipe = (dir / "pipe.sf2").string(), cut = (dir / "cut.sf2").string();
    std::string text = (dir / "text.sf2").string(), damaged = (dir / "damaged.sf2").string();
    std::string missing = (dir / "missing.sf2").string();
    Fonts() {
        mkfifo(pipe.c_str(), 0600);
        const std::string whole = ReadFile(kPackaged);
        WriteFile(cut, whole.substr(0, 1000000));
        WriteFile(text, "not a soundfont at all\n");
        // Its RIFF header and length are right, its first list is not.
        WriteFile(damaged, whole.substr(0, 12) + std::string(28, 'x') + whole.substr(40));
    }
};

struct FontCase {
    const char* name;
    std::string list;
    bool songsPlay;
    std::vector<std::string> lines;  // what is said, in order
};

std::string NotLoaded(const std::string& path, const char* why) {
    return "lopstrike: the soundfont " + path + " is not loaded: " + why;
}

std::vector<std::string> SaidLines(const std::string& output) {
    std::vector<std::string> said;
    for (const std::string& line : Lines(output))
        if (line.find("soundfont") != std::string::npos || line.find("CRITICAL") != std::string::npos)
            said.push_back(line);
    return said;
}

}  // namespace

TEST(Soundfonts, EachListedFileThatDoesNotLoadIsNamedAndNoneHangsStartUp) {
    const Fonts f;
    const FontCase cases[] = {
        {"a named pipe", f.pipe, false, {NotLoaded(f.pipe, "it is not a regular file")}},
        {"a cut copy of TimGM6mb", f.cut, false, {NotLoaded(f.cut, "it is cut short")}},
        {"a text file", f.text, false, {NotLoaded(f.text, "it is not a soundfont")}},
        {"a damaged soundfont of the right length", f.damaged, false,
         {NotLoaded(f.damaged, "the synthesizer cannot read it")}},
        {"':' between a missing file and TimGM6mb", f.missing + ":" + kPackaged, true,
         {NotLoaded(f.missing, "No such file or directory")}},
        {"';' between the pipe and TimGM6mb", f.pipe + ";" + kPackaged, true,
         {NotLoaded(f.pipe, "it is not a regular file")}},
        {"TimGM6mb before the cut copy, which is not read", kPackaged + ":" + f.cut, true, {}},
        {"no name at all", ";:", false, {"lopstrike: SDL_SOUNDFONTS names no soundfont; the songs are silent"}},
    };
    for (const FontCase& c : cases) {
        SCOPED_TRACE(c.name);
        ChildSpec options;
        options.env = {{"SDL_SOUNDFONTS", c.list}};
        const ChildResult run = HeadlessOnDummyDrivers("frames 2\n", options);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        ASSERT_FALSE(run.dumps.empty()) << run.output;
        EXPECT_EQ(run.last()["currentSong"], c.songsPlay ? 1 : -1);
        EXPECT_EQ(SaidLines(run.output), c.lines) << run.output;
    }
}

TEST(Soundfonts, OneRefusedOnlyAsTheSynthesizerReadsItIsNamedAndTheNextListedOneIsHeard) {
    // All its chunks are in place, but its first preset's zones start past
    // the second's: it passes the look taken at start-up, and the songs load
    // on it, but the synthesizer refuses it as it reads it on its loader
    // thread, while the title is shown.
    const fs::path dir = MakeTempDir("refused-font");
    std::string font = ReadFile(kPackaged);
    const size_t presets = font.find("phdr");
    ASSERT_NE(presets, std::string::npos);
    font[presets + 8 + 24] = font[presets + 8 + 25] = '\xFF';
    const std::string refused = (dir / "refused.sf2").string();
    WriteFile(refused, font);
    const struct {
        const char* name;
        std::string list;
        bool heard;
    } cases[] = {{"alone: the songs are silent", refused, false},
                 {"before TimGM6mb, which is read in its place", refused + ":" + kPackaged, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path capture = dir / "capture.raw";
        ChildSpec options;
        options.env = {{"SDL_AUDIODRIVER", "disk"}, {"SDL_SOUNDFONTS", c.list}, {"SDL_DISKAUDIOFILE", capture.string()}};
        const ChildResult run = ReplayOnDummyDrivers("frames 80\n", options);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        ASSERT_FALSE(run.dumps.empty()) << run.output;
        EXPECT_EQ(run.last()["currentSong"], 1);
        // SDL's disk driver names itself and its file with the same word.
        std::vector<std::string> said;
        for (const std::string& line : SaidLines(run.output))
            if (line.rfind("CRITICAL: You are using the SDL disk", 0) != 0 && line.rfind("CRITICAL:  Writing to", 0) != 0)
                said.push_back(line);
        EXPECT_EQ(said, std::vector<std::string>{NotLoaded(refused, "the synthesizer cannot read it")}) << run.output;
        const std::string samples = ReadFile(capture);
        EXPECT_EQ(samples.find_first_not_of('\0') != std::string::npos, c.heard);
    }
}
