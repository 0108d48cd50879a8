// The sounds are converted and the soundfont read off the way to the first
// frame, and nothing a player hears changes: a sound asked for before its
// conversion plays at once, as converted up front; the title song, started
// while its soundfont is still being read, is current from the first frame
// and sounds sample for sample as when the soundfont was read first; each
// shot of a replay mixed for real is the one heard with every sound
// converted up front; quitting while all this loads is clean.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "audio/sound_catalogue.h"
#include "audio_fixtures.h"
#include "dummy_drivers_run.h"
#include "fresh_start.h"
#include "headless_run.h"
#include "platform/midi_synth.h"
#include "platform/sound_device.h"

using namespace audiotest;
namespace fs = std::filesystem;

namespace {

using Samples16 = std::vector<int16_t>;

Samples16 ReadCapture(const fs::path& path) {
    const std::string bytes = ReadFile(path);
    Samples16 s(bytes.size() / 2);
    std::memcpy(s.data(), bytes.data(), s.size() * 2);
    return s;
}

// What the capture holds from its first sound on: a song or a sound starts
// at whichever chunk of the output the moment falls in.
Samples16 FromOnset(const Samples16& s) {
    size_t first = 0;
    while (first < s.size() && s[first] == 0) ++first;
    return Samples16(s.begin() + long(first), s.end());
}

// The stretches of sound between silences of at least one chunk of output.
std::vector<Samples16> Stretches(const Samples16& s) {
    constexpr size_t kGap = 2 * 1024;
    std::vector<Samples16> heard;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == 0) ++i;
        if (i == s.size()) break;
        size_t end = i, zeros = 0;
        while (end < s.size() && zeros < kGap) zeros = s[end++] == 0 ? zeros + 1 : 0;
        heard.emplace_back(s.begin() + long(i), s.begin() + long(end - zeros));
        i = end;
    }
    return heard;
}

size_t SameFor(const Samples16& a, const Samples16& b) {
    const size_t n = std::min(a.size(), b.size());
    size_t i = 0;
    while (i < n && a[i] == b[i]) ++i;
    return i;
}

void Sleep(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// The game's own session of `script`, recorded headless, for replaying with
// real mixing.
fs::path Recorded(const fs::path& data, const std::string& script) {
    const fs::path recording = data / "session.rec";
    const ChildResult r = RunHeadless(script, InFolder(data, {"--record", recording.string()}));
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return recording;
}

// The recording replayed by the program, mixed for real into `capture`;
// without songs when `songs` is false (no soundfont named).
ChildResult ReplayedInto(const fs::path& data, const fs::path& recording, const fs::path& capture,
                         bool songs = true) {
    ChildSpec options;
    options.dir = data;
    options.scriptFile = recording;
    options.dumps = Dumps::All;
    options.env = {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", capture.string()}};
    if (!songs) options.env["SDL_SOUNDFONTS"] = ";";
    return ReplayOnDummyDrivers("", options);
}

// Every sound's samples and the silence it declares after them converted
// whole for the output, as the bank once did before the first frame.
std::string ConvertedWhole(SoundId id) {
    plat::SoundBuffer* buffer = soundBank[id].buffer;
    uint8_t* stored = nullptr;
    int32_t count = 0;
    EXPECT_TRUE(plat::LockSoundBuffer(buffer, &stored, &count));
    std::string whole(size_t(soundBank[id].byteCount), char(128));
    std::memcpy(whole.data(), stored, size_t(count));
    int rate = 0, channels = 0;
    Uint16 format = 0;
    EXPECT_EQ(Mix_QuerySpec(&rate, &format, &channels), 1);
    SDL_AudioCVT cvt;
    EXPECT_GE(SDL_BuildAudioCVT(&cvt, AUDIO_U8, 1, plat::SoundBufferRate(buffer), format, uint8_t(channels), rate), 0);
    std::string work(whole.size() * size_t(cvt.len_mult), '\0');
    std::memcpy(work.data(), whole.data(), whole.size());
    cvt.buf = reinterpret_cast<Uint8*>(work.data());
    cvt.len = int(whole.size());
    if (cvt.needed) {
        EXPECT_EQ(SDL_ConvertAudio(&cvt), 0);
    }
    work.resize(cvt.needed ? size_t(cvt.len_cvt) : whole.size());
    return work;
}

std::string OutputOf(SoundId id) {
    const uint8_t* bytes = nullptr;
    uint32_t length = 0;
    if (!plat::SoundBufferOutput(soundBank[id].buffer, &bytes, &length)) return "";
    return std::string(reinterpret_cast<const char*>(bytes), length);
}

class AudioLoading : public FreshStart {
protected:
    void SetUp() override {
        FreshStart::SetUp();
        data = CopyOfGameData("loading");
        fs::current_path(data);
    }
    // The audio as the game starts it, on the given driver.
    void StartAudio(const char* driver, const fs::path& capture = {}) {
        setenv("SDL_AUDIODRIVER", driver, 1);
        if (!capture.empty()) setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);
        soundInitPending = 1;
        LoadAudio();
        ASSERT_NE(soundDevice, nullptr);
        ASSERT_FALSE(plat::SoundDeviceIsVirtual(soundDevice));
    }
    // Closes the output, which finishes its capture.
    void StopAudio() {
        ShutdownSoundBank();
        ShutdownMusic();
    }
    fs::path data;
};

}  // namespace

TEST_F(AudioLoading, EverySoundAskedForBeforeItsConversionStartsAtOnceAsConvertedUpFront) {
    // Asked for at once, the last first, while the loader converts from the
    // first: most are asked for before it reaches them, some while it is at
    // them. Then, in a second start, every one converted before it is asked.
    for (const bool waited : {false, true}) {
        SCOPED_TRACE(waited ? "asked for once the loader is done" : "asked for at once");
        StartAudio("dummy");
        if (waited) plat::WaitForSoundConversions();
        std::vector<std::string> heard(31);
        for (SoundId id = 30; id >= 0; --id) {
            ASSERT_EQ(PlaySoundEffect(id, 0), 1) << "sound " << id;
            EXPECT_EQ(GetSoundStatus(id), 1) << "sound " << id << " is playing";
            EXPECT_EQ(soundStarts[id], 1u) << "sound " << id;
            heard[size_t(id)] = OutputOf(id);
        }
        for (SoundId id = 0; id <= 30; ++id) {
            const std::string whole = ConvertedWhole(id);
            ASSERT_FALSE(heard[size_t(id)].empty()) << "sound " << id;
            EXPECT_TRUE(heard[size_t(id)] == whole)
                << "sound " << id << ": " << heard[size_t(id)].size() << " bytes against " << whole.size();
        }
        StopAudio();
    }
}

TEST_F(AudioLoading, TheTitleSongOfAReplayMixedForRealSoundsAsWithItsSoundfontReadFirst) {
    // The program: the title song started at the end of start-up, its
    // soundfont still being read, the replay's first frames shown meanwhile.
    const fs::path recording = Recorded(data, "at 1 dump\nframes 160\n");
    const fs::path replayed = data / "replayed.raw", first = data / "soundfont-first.raw";
    const ChildResult run = ReplayedInto(data, recording, replayed);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_FALSE(run.dumps.empty()) << run.output;
    EXPECT_EQ(run.dumps.front()["frame"], 1);
    EXPECT_EQ(run.dumps.front()["currentSong"], 1) << "the title song is current from the first frame";

    // Here: the soundfont read before the title song is loaded and started.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", first.c_str(), 1);
    ASSERT_EQ(InitSoundBank(), 1);
    ASSERT_EQ(InitMusic(), 1);
    ASSERT_TRUE(plat::WaitForMidiSoundfont());
    const MusicId song = LoadSong("music/mc000.dat");
    ASSERT_EQ(SetSongRepeats(song, 9999), 1);
    ASSERT_EQ(PlaySong(song), 1);
    Sleep(2.8);
    StopAudio();

    const Samples16 program = FromOnset(ReadCapture(replayed)), reference = FromOnset(ReadCapture(first));
    const size_t compared = std::min(program.size(), reference.size());
    ASSERT_GT(compared, size_t(2 * 22050 * 2)) << "two seconds of the song in each";
    EXPECT_EQ(SameFor(program, reference), compared) << "the same samples from the song's first";
}

TEST_F(AudioLoading, EachShotOfAReplayMixedForRealIsHeardAsConvertedUpFront) {
    // A game started and three single shots over empty fields, a second
    // apart, without songs, so that the shots are heard alone.
    const std::string script = "at 1 buttons L\nat 2 buttons -\nat 3 move 0 200\n"
                               "at 40 buttons L\nat 41 buttons -\nat 100 buttons L\nat 101 buttons -\n"
                               "at 160 buttons L\nat 161 buttons -\nframes 200\n";
    const fs::path recording = Recorded(data, script);
    const fs::path replayed = data / "replayed.raw", upFront = data / "up-front.raw";
    const ChildResult run = ReplayedInto(data, recording, replayed, false);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_FALSE(run.dumps.empty()) << run.output;
    ASSERT_EQ(run.last()["progress"]["shotsFired"], 3);
    ASSERT_EQ(run.last()["progress"]["hits"], 0);

    // Here: every sound converted before the shots, fired as far apart.
    setenv("SDL_SOUNDFONTS", ";", 1);
    StartAudio("disk", upFront);
    plat::WaitForSoundConversions();
    for (int shot = 0; shot < 3; ++shot) {
        ASSERT_EQ(PlaySoundEffect(machineGunShotSound, 0), 1);
        Sleep(0.9);
    }
    StopAudio();

    const std::vector<Samples16> program = Stretches(ReadCapture(replayed)), reference = Stretches(ReadCapture(upFront));
    ASSERT_EQ(program.size(), 3u);
    ASSERT_EQ(reference.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE("shot " + std::to_string(i + 1));
        ASSERT_EQ(program[i].size(), reference[i].size());
        EXPECT_EQ(SameFor(program[i], reference[i]), reference[i].size());
    }
}

TEST(AudioLoadingQuit, QuittingWhileSoundsAndSoundfontLoadEndsCleanly) {
    // Each ends within a few frames of the first, the loaders still at work.
    const char* const scripts[] = {"frames 1\n", "frames 3\n", "at 1 esc\nframes 4\n"};
    for (const char* script : scripts) {
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(script);
            const ChildResult run = ReplayOnDummyDrivers(script);
            EXPECT_EQ(run.exitCode, 0) << run.output;
            EXPECT_EQ(run.output.find("lopstrike:"), std::string::npos) << run.output;
        }
    }
}
