// Every committed fuzz input, seeds and the inputs of fixed findings alike,
// goes through the same readers as in the fuzzers, so the normal and the
// sanitizer builds of the test suite keep them fixed without clang's fuzzer.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/midi_reader.h"
#include "audio/wave_reader.h"
#include "game/hud.h"
#include "game/states.h"
#include "fresh_start.h"
#include "headless_run.h"
#include "platform/display.h"
#include "session/headless.h"
#include "session/session.h"
#include "platform/sound_device.h"
#include "platform/window.h"
#include "session/devices.h"

namespace fs = std::filesystem;

namespace {

using FuzzCorpus = FreshStart;

// Feeds the files of one corpus folder per test to a single reader and checks what that reader
// hands back. A refusal is a valid result for many inputs: the wave, MIDI and bitmap loops then
// move on, and the script test wants a line number with it. For accepted files the counts, sizes
// and index lists must agree with each other. The bitmap test first needs a session, a window and
// a display, while the high score test works through the current folder and the shared progress.
const fs::path kCorpus = fs::path(LOPSTRIKE_SOURCE_DIR) / "fuzz" / "corpus";

// Reads one folder level, in whatever order the file system gives. An empty list fails the calling
// test, whose loop would otherwise pass without checking anything; a folder that does not exist
// throws from directory_iterator.
std::vector<fs::path> Inputs(const char* target) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(kCorpus / target))
        if (entry.is_regular_file()) files.push_back(entry.path());
    EXPECT_FALSE(files.empty()) << "no corpus for " << target;
    return files;
}

TEST_F(FuzzCorpus, WaveReader) {
    for (const fs::path& file : Inputs("wave_reader")) {
        WaveInfo info{};
        std::vector<uint8_t> samples;
        if (ReadWaveFile(file.c_str(), &info, &samples) != 0) continue;
        EXPECT_EQ(samples.size(), size_t(info.storedCount)) << file;
        // A sound keeps its declared length where the file is cut short, and
        // holds only what the file has.
        EXPECT_LE(info.storedCount, info.byteCount) << file;
        EXPECT_LE(samples.size(), size_t(fs::file_size(file))) << file;
        EXPECT_LE(info.byteCount, plat::kSoundBufferMaxBytes) << file;
    }
}

TEST_F(FuzzCorpus, MidiReader) {
    int loaded = 0;
    for (const fs::path& file : Inputs("midi_reader")) {
        plat::MidiSequence song;
        if (ReadMidiFile(file.c_str(), &song) != 0) continue;
        ++loaded;
        // Stops the test here, because back() on an empty vector is undefined.
        ASSERT_FALSE(song.trackEnds.empty()) << file;
        EXPECT_EQ(song.trackEnds.back(), song.events.size()) << file;
        std::vector<uint32_t> tempos;
        // tempoEvents must hold the index of each tempo event in ascending order: with tempo
        // changes at events 0 and 5 it is {0, 5}.
        for (uint32_t i = 0; i < song.events.size(); ++i)
            if (song.events[i].status == plat::kMidiTempo) tempos.push_back(i);
        EXPECT_EQ(song.tempoEvents, tempos) << file;
    }
    EXPECT_GT(loaded, 0) << "the seeds should hold songs that read";
}

TEST_F(FuzzCorpus, BitmapLoad) {
    session::LaunchOptions options;
    options.headless = true;
    const char* why = "";
    ASSERT_TRUE(session::StartSession(options, &why)) << why;
    plat::Window* window = session::CreateMainWindow("test");
    plat::Display* display = plat::CreateDisplayDevice(window);
    ASSERT_TRUE(plat::SetDisplayMode(display, 640, 480, 16));
    int loaded = 0;
    for (const fs::path& file : Inputs("bitmap")) {
        // The size asked for decides the surface, whatever size the picture in the file has, so
        // each input is tried with a large and a tiny one.
        for (const auto& wh : {std::pair{322, 242}, std::pair{7, 5}}) {
            plat::Surface* s = plat::LoadBitmapFile(display, file.c_str(), wh.first, wh.second);
            if (!s) continue;
            ++loaded;
            EXPECT_EQ(plat::SurfaceWidth(s), wh.first) << file;
            EXPECT_EQ(plat::SurfaceHeight(s), wh.second) << file;
            plat::ReleaseSurface(s);
        }
    }
    EXPECT_GT(loaded, 0) << "the seeds should hold pictures SDL can read";
    // A header asking for 50 million by 3 million pixels is refused up front.
    EXPECT_EQ(plat::LoadBitmapFile(display, (kCorpus / "bitmap" / "regression-huge-size.bmp").c_str(), 7, 5),
              nullptr);
    plat::ReleaseDisplayDevice(display);
    plat::DestroyMainWindow(window);
    session::StopSession();
}

TEST_F(FuzzCorpus, ScriptParser) {
    for (const fs::path& file : Inputs("script")) {
        session::ResetScriptForTests();
        session::ScriptError error;
        if (!session::LoadScript(file.c_str(), &error)) {
            EXPECT_GT(error.line, 0) << file << ": " << error.text;
        }
    }
    session::ResetScriptForTests();
}

TEST_F(FuzzCorpus, HighScoreReader) {
    const fs::path dir = MakeTempDir("corpus-hiscore");
    const fs::path before = fs::current_path();
    // LoadHighScore takes no path, so each input is copied to hiscore.dat in a temporary current
    // folder. Inputs runs after this change and therefore needs kCorpus to be an absolute path.
    fs::current_path(dir);
    for (const fs::path& file : Inputs("hiscore")) {
        const std::string bytes = ReadFile(file);
        WriteFile("hiscore.dat", bytes);
        // Cleared so that the score of the previous input cannot pass for this one's.
        progress.topBodyCount = 0;
        LoadHighScore();
        uint32_t want = 0;
        // The score is the first four bytes, lowest first, and bytes a short file lacks count as
        // zero: 2A 01 gives 0x012A, which is 298. The cast to uint8_t keeps a byte such as FF from
        // being sign-extended over the higher ones.
        for (size_t i = 0; i < bytes.size() && i < 4; ++i) want |= uint32_t(uint8_t(bytes[i])) << (8 * i);
        EXPECT_EQ(uint32_t(progress.topBodyCount), want) << file;
    }
    fs::current_path(before);
}

}  // namespace
