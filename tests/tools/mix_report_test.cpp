// The mix report tool, on captures and sound files made here: what it counts
// as clipped, the RMS of what was heard, the spread of the effects at the
// game's volumes, and the targets it marks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "audio_fixtures.h"
#include "headless_run.h"

namespace fs = std::filesystem;
using namespace audiotest;

namespace {

struct Report {
    int exitCode = -1;
    std::string text;  // standard output and standard error
    bool Has(const std::string& s) const { return text.find(s) != std::string::npos; }
};

Report RunReport(const std::string& args) {
    const std::string tool = (fs::path(LOPSTRIKE_DATA) / ".." / "tools" / "mixreport" / "mixreport").string();
    ChildSpec plan;
    plan.program = "/bin/sh";
    plan.args = {"-c", "'" + tool + "' " + args};
    const ChildResult r = RunGameChild(plan);
    return {r.exitCode, r.output};
}

// A capture as SDL's disk driver writes it: 16-bit stereo frames at 22050 Hz.
struct Capture {
    std::vector<int16_t> s;
    Capture& Silence(double seconds) {
        s.insert(s.end(), size_t(seconds * 22050) * 2, 0);
        return *this;
    }
    // A 441 Hz sine of `amplitude` (1.0 = full scale): 50 samples a cycle.
    Capture& Tone(double seconds, double amplitude) {
        for (size_t i = 0; i < size_t(seconds * 22050); ++i) {
            int16_t v = int16_t(std::lround(32767 * amplitude * std::sin(2 * M_PI * double(i % 50) / 50)));
            s.push_back(v);
            s.push_back(v);
        }
        return *this;
    }
    std::string Write(const std::string& name) const {
        fs::path path = MakeTempDir("capture") / name;
        std::string bytes(s.size() * 2, '\0');
        std::memcpy(bytes.data(), s.data(), bytes.size());
        WriteFile(path, bytes);
        return "'" + path.string() + "'";
    }
};

// A full set of sound files, square waves of amplitude `level` (of 128), the
// splat's (played by the game 9 dB down) at `splatLevel`.
fs::path SoundFolder(int level, int splatLevel) {
    fs::path dir = MakeTempDir("sounds");
    fs::create_directories(dir / "sfx");
    for (int i = 0; i <= 30; ++i) {
        int a = i == 30 ? splatLevel : level;
        std::string data(2000, '\0');
        for (size_t k = 0; k < data.size(); ++k) data[k] = char(128 + ((k / 10) % 2 ? a : -a));
        char name[32];
        std::snprintf(name, sizeof name, "sfx/sfx%03d.dat", i);
        WriteFile(dir / name, Riff(Chunk("fmt ", FormatBody(1, 11025, false)) + Chunk("data", data)));
    }
    return dir;
}

}  // namespace

TEST(MixReport, SongAgainstFireIsMetWithinSixDecibels) {
    struct Case {
        double title, fire;
        const char* gap;
        int exitCode;
    };
    // A sine's RMS is its amplitude less 3 dB: 0.1 gives -23.0 dBFS.
    const Case cases[] = {
        {0.1, 0.19, "(-5.6 dB)", 0},
        {0.1, 0.21, "(-6.4 dB)", 1},
        {0.1, 0.1, "(+0.0 dB)", 0},
        {0.21, 0.1, "(+6.4 dB)", 1},
    };
    for (const Case& c : cases) {
        Report r = RunReport("--title " + Capture().Tone(2, c.title).Write("title.raw") + " --fire " +
                             Capture().Tone(2, c.fire).Write("fire.raw"));
        EXPECT_EQ(r.exitCode, c.exitCode) << r.text;
        EXPECT_TRUE(r.Has(c.gap)) << r.text;
        EXPECT_TRUE(r.Has(c.exitCode ? "NOT MET      title song" : "met          title song")) << r.text;
        EXPECT_TRUE(r.Has("not measured no clipped sample")) << r.text;
        EXPECT_TRUE(r.Has("not measured quietest effect within 10 dB of the loudest\n")) << r.text;
    }
}

TEST(MixReport, SilenceAroundWhatWasHeardIsLeftOut) {
    // Start-up and the end of a replay are silent; the RMS is the tone's.
    Report r = RunReport("--title " + Capture().Silence(1.5).Tone(1, 0.1).Silence(0.5).Write("title.raw") +
                         " --fire " + Capture().Tone(1, 0.1).Write("fire.raw"));
    EXPECT_EQ(r.exitCode, 0) << r.text;
    EXPECT_TRUE(r.Has("title song         1.0 s   RMS  -23.0 dBFS   peak  -20.0 dBFS")) << r.text;
    EXPECT_TRUE(r.Has("(+0.0 dB)")) << r.text;
}

TEST(MixReport, EveryFullScaleSampleCountsAsClipped) {
    Capture clean;
    clean.Tone(1, 0.9);
    Report ok = RunReport("--game " + clean.Write("game.raw"));
    EXPECT_EQ(ok.exitCode, 0) << ok.text;
    EXPECT_TRUE(ok.Has("clipped samples 0   peak   -0.9 dBFS")) << ok.text;
    EXPECT_TRUE(ok.Has("met          no clipped sample")) << ok.text;

    Capture clipped = clean;
    clipped.s[100] = 32767;
    clipped.s[101] = 32767;
    clipped.s[5000] = -32768;
    Report bad = RunReport("--game " + clipped.Write("game.raw"));
    EXPECT_EQ(bad.exitCode, 1) << bad.text;
    EXPECT_TRUE(bad.Has("clipped samples 3   peak    0.0 dBFS")) << bad.text;
    EXPECT_TRUE(bad.Has("NOT MET      no clipped sample")) << bad.text;
}

TEST(MixReport, EffectsAreMeasuredAtTheGamesVolumes) {
    // Square waves: amplitude 40 of 128 is -10.1 dBFS; the splat is heard 9 dB under its file.
    Report r = RunReport("--data '" + SoundFolder(40, 40).string() + "'");
    EXPECT_EQ(r.exitCode, 0) << r.text;
    // Rates as the catalogue sets them; they leave the RMS alone.
    EXPECT_TRUE(r.Has("machine-gun shot      22050 Hz  volume   0.0 dB  RMS  -10.1 dBFS")) << r.text;
    EXPECT_TRUE(r.Has("crate drop            11025 Hz  volume   0.0 dB  RMS  -10.1 dBFS")) << r.text;
    EXPECT_TRUE(r.Has("splat                 11025 Hz  volume  -9.0 dB  RMS  -19.1 dBFS")) << r.text;
    EXPECT_TRUE(r.Has("quietest splat -19.1 dBFS")) << r.text;
    EXPECT_TRUE(r.Has("spread 9.0 dB")) << r.text;
    EXPECT_TRUE(r.Has("met          quietest effect within 10 dB of the loudest (9.0 dB)")) << r.text;

    Report wide = RunReport("--data '" + SoundFolder(40, 30).string() + "'");
    EXPECT_EQ(wide.exitCode, 1) << wide.text;
    EXPECT_TRUE(wide.Has("NOT MET      quietest effect within 10 dB of the loudest (11.5 dB)")) << wide.text;
}

TEST(MixReport, BadInputStopsWithAReason) {
    struct Case {
        std::string args, reason;
    };
    const std::string odd = [] {
        fs::path p = MakeTempDir("odd") / "odd.raw";
        WriteFile(p, std::string(6, '\0'));  // one and a half frames
        return p.string();
    }();
    const Case cases[] = {
        {"", "usage: mixreport"},
        {"--game", "usage: mixreport"},
        {"--loud x", "usage: mixreport"},
        {"--game /nonexistent/game.raw", "game capture: cannot read /nonexistent/game.raw"},
        {"--fire '" + odd + "'", "is not a capture of whole 16-bit stereo frames (6 bytes)"},
        {"--data /nonexistent", "cannot enter the data folder /nonexistent"},
        {"--data '" + MakeTempDir("empty").string() + "'", "no sound loads from"},
    };
    for (const Case& c : cases) {
        Report r = RunReport(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args << "\n" << r.text;
        EXPECT_TRUE(r.Has(c.reason)) << c.args << "\n" << r.text;
    }
}
