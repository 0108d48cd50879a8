// Our sequencer against FluidSynth's own file player, which the game used to
// play its songs with: on every song that player could play, the rendered
// output is the same sample for sample, through starts, repeats, switches and
// stops. Both run on synthesizers made alike, on the packaged soundfont.
#include <fluidsynth.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "audio/midi_reader.h"
#include "audio_fixtures.h"
#include "headless_run.h"
#include "platform/desktop/midi_sequencer.h"

using namespace audiotest;
namespace fs = std::filesystem;

namespace {

constexpr const char* kSoundfont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr int kRate = 22050;
constexpr int kChunk = 1024;  // the mixer's chunk

void Quiet(int, const char*, void*) {}

struct Synth {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    Synth() {
        for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level) fluid_set_log_function(level, Quiet, nullptr);
        settings = new_fluid_settings();
        fluid_settings_setstr(settings, "player.timing-source", "sample");
        fluid_settings_setint(settings, "synth.lock-memory", 0);
        fluid_settings_setint(settings, "synth.cpu-cores", 1);
        fluid_settings_setnum(settings, "synth.sample-rate", kRate);
        synth = new_fluid_synth(settings);
        loaded = fluid_synth_sfload(synth, kSoundfont, 1) != FLUID_FAILED;
    }
    ~Synth() {
        delete_fluid_synth(synth);
        delete_fluid_settings(settings);
    }
    bool loaded = false;
};

// What happens, in order: a song starts (plays > 0), the song stops
// (plays == 0, song empty), or `frames` are rendered.
struct Action {
    std::string song;
    int plays = 0;
    int frames = 0;
};
Action Start(const std::string& song, int plays = 1) { return {song, plays, 0}; }
Action Stop() { return {"", 0, 0}; }
Action Render(int frames) { return {"", 0, frames}; }

// An event as the synthesizer received it, and the block that made it due.
struct Sent {
    uint32_t block;
    int type, channel, p1, p2;
    bool operator==(const Sent& o) const {
        return block == o.block && type == o.type && channel == o.channel && p1 == o.p1 && p2 == o.p2;
    }
};
std::ostream& operator<<(std::ostream& os, const Sent& e) {
    return os << "block " << e.block << " type " << e.type << " channel " << e.channel << " " << e.p1 << " "
              << e.p2;
}

struct Played {
    std::vector<int16_t> audio;
    std::vector<Sent> events;
};

struct PlayerLog {
    fluid_synth_t* synth;
    uint32_t block;
    std::vector<Sent>* events;
};

int LogAndPlay(void* data, fluid_midi_event_t* event) {
    auto* log = static_cast<PlayerLog*>(data);
    const int type = fluid_midi_event_get_type(event);
    // Text and lyrics reach no synthesizer; a sysex event's second value only
    // says who frees its bytes.
    if (type != 0x01 && type != 0x05)
        log->events->push_back({log->block, type, fluid_midi_event_get_channel(event),
                                fluid_midi_event_get_key(event),
                                type == 0xF0 ? 0 : fluid_midi_event_get_velocity(event)});
    return fluid_synth_handle_midi_event(log->synth, event);
}

// The game's old way: a file player per start, fed the file's bytes. With
// `writeFrames` 64 every write is one block, so each event's block is known.
Played ThroughFluidPlayer(const std::vector<Action>& actions, int writeFrames = kChunk) {
    Synth s;
    EXPECT_TRUE(s.loaded);
    Played played;
    PlayerLog log{s.synth, 0, &played.events};
    fluid_player_t* player = nullptr;
    auto drop = [&] {
        if (!player) return;
        fluid_player_stop(player);
        delete_fluid_player(player);
        player = nullptr;
        fluid_synth_all_sounds_off(s.synth, -1);
    };
    size_t frames = 0;
    for (const Action& a : actions) {
        if (a.frames == 0) {
            drop();
            if (a.plays == 0) continue;
            player = new_fluid_player(s.synth);
            fluid_player_set_playback_callback(player, LogAndPlay, &log);
            fluid_player_add_mem(player, a.song.data(), a.song.size());
            fluid_player_set_loop(player, a.plays);
            fluid_player_play(player);
            continue;
        }
        played.audio.resize(played.audio.size() + 2 * size_t(a.frames));
        for (int done = 0; done < a.frames;) {
            const int n = std::min(writeFrames, a.frames - done);
            log.block = uint32_t((frames + 63) / 64);  // the one block this write renders
            int16_t* to = played.audio.data() + 2 * frames;
            fluid_synth_write_s16(s.synth, n, to, 0, 2, to, 1, 2);
            done += n;
            frames += size_t(n);
        }
    }
    drop();
    return played;
}

struct OurLog {
    const plat::MidiSequence* song = nullptr;
    std::vector<Sent>* events = nullptr;
};

void Observe(void* context, uint32_t block, const plat::MidiEvent& e) {
    auto* log = static_cast<OurLog*>(context);
    const int value = e.data[0] << 16 | e.data[1] << 8 | e.data[2];
    if (e.status == plat::kMidiTempo) {
        log->events->push_back({block, 0x51, 0, value, 0});
    } else if (e.status == plat::kMidiSysex) {
        const auto& starts = log->song->sysexStarts;
        log->events->push_back({block, 0xF0, 0, int(starts[size_t(value) + 1] - starts[size_t(value)]), 0});
    } else if (e.status >= 0x80) {
        const int type = e.status & 0xF0;
        if (type == 0xE0) log->events->push_back({block, type, e.status & 0x0F, e.data[1] << 7 | e.data[0], 0});
        else log->events->push_back({block, type, e.status & 0x0F, e.data[0], e.data[1]});
    }
}

Played ThroughOurSequencer(const std::vector<Action>& actions) {
    Synth s;
    static fs::path dir = MakeTempDir("sequencer");
    Played played;
    OurLog log{nullptr, &played.events};
    plat::MidiSequencer seq;
    EXPECT_TRUE(plat::InitMidiSequencer(&seq, s.synth, kRate));
    seq.observer = Observe;
    seq.observerContext = &log;
    std::vector<std::unique_ptr<plat::MidiSequence>> songs;
    for (const Action& a : actions) {
        if (a.frames == 0) {
            if (a.plays == 0) {
                plat::StopMidiSequence(&seq);
                continue;
            }
            WriteFile(dir / "song.mid", a.song);
            songs.push_back(std::make_unique<plat::MidiSequence>());
            EXPECT_EQ(ReadMidiFile((dir / "song.mid").c_str(), songs.back().get()), 0);
            log.song = songs.back().get();
            plat::StartMidiSequence(&seq, songs.back().get(), a.plays);
            continue;
        }
        for (int done = 0; done < a.frames; done += kChunk) {
            const int n = std::min(kChunk, a.frames - done);
            played.audio.resize(played.audio.size() + 2 * size_t(n));
            plat::RenderMidiSequence(&seq, played.audio.data() + played.audio.size() - 2 * size_t(n), n);
        }
    }
    plat::ReleaseMidiSequencer(&seq);
    return played;
}

int CountNoteOns(const std::vector<Sent>& events) {
    int n = 0;
    for (const Sent& e : events) n += e.type == 0x90 && e.p2 > 0;
    return n;
}

// Every event reaches the synthesizer in the block where the player sent it.
void ExpectSameEvents(const std::vector<Action>& actions) {
    const Played theirs = ThroughFluidPlayer(actions, 64), ours = ThroughOurSequencer(actions);
    ASSERT_GT(CountNoteOns(theirs.events), 0);
    ASSERT_EQ(ours.events.size(), theirs.events.size());
    for (size_t i = 0; i < theirs.events.size(); ++i) ASSERT_EQ(ours.events[i], theirs.events[i]) << "event " << i;
}

// The synthesizer's output is the same, sample for sample, as the game's
// mixer made it from the player (1024 frames a write).
void ExpectSameOutput(const std::vector<Action>& actions) {
    const Played theirs = ThroughFluidPlayer(actions), ours = ThroughOurSequencer(actions);
    ASSERT_EQ(ours.audio.size(), theirs.audio.size());
    size_t loud = 0;
    for (int16_t v : theirs.audio) loud += (v > 300 || v < -300);
    EXPECT_GT(loud, theirs.audio.size() / 50) << "the song should be heard";
    for (size_t i = 0; i < theirs.audio.size(); ++i)
        ASSERT_EQ(ours.audio[i], theirs.audio[i]) << "first difference at frame " << i / 2;
}

std::string Ev(uint32_t delta, std::initializer_list<int> bytes) {
    std::string s = Vlq(delta);
    for (int b : bytes) s += char(b);
    return s;
}

// Piano and organ notes on two channels with running status, a pitch bend,
// controllers and channel pressure, over `beats` beats of 480 ticks.
std::string Melody(int beats, int channel = 0) {
    std::string t = Ev(0, {0xC0 | channel, channel ? 19 : 0}) + Ev(0, {0xB0 | channel, 7, 100}) +
                    Ev(0, {0xB0 | channel, 10, channel ? 20 : 100});
    for (int b = 0; b < beats; ++b) {
        const int key = 60 + (b * 5) % 12;
        t += Ev(b ? 120 : 0, {0x90 | channel, key, 90}) + Ev(0, {key + 4, 70});  // running status
        t += Ev(240, {0xE0 | channel, 0, 0x50}) + Ev(60, {0xD0 | channel, 40});
        t += Ev(60, {0x80 | channel, key, 0}) + Ev(0, {0x90 | channel, key + 4, 0});  // a zero velocity ends it
    }
    return t;
}

const std::string kGmReset("\x00\xF0\x05\x7E\x7F\x09\x01\xF7", 8);

}  // namespace

// Three plays of each of the game's songs, event for event, and the title
// and game songs' 9,999 repeats, sample for sample, through every restart.
TEST(SequencerMatchesFileplayer, PlaysTheGamesOwnSongsAsBefore) {
    for (const char* name : {"mc000.dat", "mc001.dat", "mc002.dat", "mc003.dat"}) {
        SCOPED_TRACE(name);
        const std::string song = ReadFile(fs::path(LOPSTRIKE_DATA) / "music" / name);
        ASSERT_FALSE(song.empty());
        ExpectSameEvents({Render(3000), Start(song, 3), Render(kRate * 40)});
        ExpectSameOutput({Render(3000), Start(song, 9999), Render(kRate * 40)});
    }
}

TEST(SequencerMatchesFileplayer, PlaysOnePlusRepeatsTimesInARow) {
    const std::string song = SmfHeader(0, 1) + Track(Melody(2) + kEndOfTrack);
    const Played once = ThroughOurSequencer({Start(song, 1), Render(kRate * 6)});
    const Played thrice = ThroughOurSequencer({Start(song, 3), Render(kRate * 6)});
    ASSERT_GT(CountNoteOns(once.events), 0);
    EXPECT_EQ(CountNoteOns(thrice.events), 3 * CountNoteOns(once.events));
    ExpectSameEvents({Start(song, 3), Render(kRate * 6)});
}

TEST(SequencerMatchesFileplayer, ThroughSwitchesAndStops) {
    const std::string a = SmfHeader(0, 1) + Track(Melody(8) + kEndOfTrack);
    const std::string b = SmfHeader(0, 1) + Track(Melody(8, 1) + kEndOfTrack);
    const std::vector<Action> actions = {Start(a, 9999), Render(kRate + 17 * kChunk), Start(b, 2), Render(5 * kChunk),
                                         Start(b, 1), Render(kRate), Stop(), Render(kRate / 2), Start(a, 1),
                                         Render(kRate * 3), Start(a, 1), Render(kRate)};
    ExpectSameEvents(actions);
    ExpectSameOutput(actions);
}

TEST(SequencerMatchesFileplayer, SoundsTheSameWithTempoChangesMetaAndSysex) {
    // No tempo at the start: each play's first beats go at 120 a minute, then
    // faster and slower, mid-beat; text, a marker and a key signature between.
    std::string t = Ev(0, {0xFF, 0x03, 4, 'T', 'u', 'n', 'e'}) + kGmReset + Melody(1);
    t += Ev(100, {0xFF, 0x51, 3, 0x04, 0x93, 0xE0}) + Ev(0, {0xFF, 0x01, 2, 'h', 'i'}) + Melody(2, 1);
    t += Ev(7, {0xFF, 0x59, 2, 0, 0}) + Ev(0, {0xFF, 0x06, 1, 'M'}) + Ev(13, {0xFF, 0x51, 3, 0x0B, 0x71, 0xB0});
    t += Ev(0, {0xF0, 3, 0x41, 0x10, 0x42}) + Melody(1) + Ev(50, {0xFF, 0x2F, 0});
    const std::string song = SmfHeader(0, 1) + Track(t);
    ExpectSameEvents({Start(song, 3), Render(kRate * 9)});
    ExpectSameOutput({Start(song, 3), Render(kRate * 6)});  // three plays last 6.1 s
}

TEST(SequencerMatchesFileplayer, CountsTheTempoInSinglePrecision) {
    // 500,001 us a beat of 960 ticks, and a controller at every tick: in
    // double precision some of them would fall a block early or late.
    std::string t = Ev(0, {0xFF, 0x51, 3, 0x07, 0xA1, 0x21}) + Ev(0, {0xC0, 19}) + Ev(0, {0x90, 60, 100});
    for (int i = 0; i < 12000; ++i) t += Ev(1, {0xB0, 1, i % 128});
    const std::string song = SmfHeader(0, 1, 960) + Track(t + kEndOfTrack);
    ExpectSameEvents({Render(1000), Start(song, 1), Render(kRate * 7)});
}

TEST(SequencerMatchesFileplayer, SoundsTheSameWithFormatOneTracksOfDifferentLengths) {
    // A conductor track, a track with no end-of-track event, and a last track
    // shorter than the others with bytes after its end-of-track event.
    const std::string conductor = Ev(0, {0xFF, 0x51, 3, 0x07, 0xA1, 0x20}) + Ev(0, {0xFF, 0x58, 4, 3, 2, 24, 8}) +
                                  Ev(1500, {0xFF, 0x51, 3, 0x05, 0x00, 0x00}) + Ev(3000, {0xFF, 0x2F, 0});
    const std::string song = SmfHeader(1, 3, 240) + Track(conductor) + Track(Melody(6, 1)) +
                             Track(Melody(2, 2) + kEndOfTrack + "ignored");
    ExpectSameEvents({Start(song, 3), Render(kRate * 16)});
    ExpectSameOutput({Start(song, 3), Render(kRate * 16)});
}

TEST(SequencerMatchesFileplayer, ResetsBetweenPlaysButLetsTheLastRingOn) {
    // An organ note held to the song's end: cut by the reset between two
    // plays and sounding again at once, ringing on after the last.
    const std::string song = SmfHeader(0, 1) + Track(Ev(0, {0xC0, 19}) + Ev(0, {0x90, 60, 100}) + Ev(960, {0xFF, 0x2F, 0}));
    for (int plays : {1, 2}) {
        SCOPED_TRACE(plays);
        ExpectSameOutput({Start(song, plays), Render(kRate * 4)});
    }
    // A program and a volume left by one song carry into the next, which
    // sets neither; the reset comes only between plays of the same song.
    const std::string setsUp = SmfHeader(0, 1) + Track(Ev(0, {0xC0, 19}) + Ev(0, {0xB0, 7, 30}) + Ev(0, {0x90, 60, 100}) +
                                                      Ev(960, {0xFF, 0x2F, 0}));
    const std::string playsOn = SmfHeader(0, 1) + Track(Ev(0, {0x90, 64, 100}) + Ev(960, {0x80, 64, 0}) + kEndOfTrack);
    ExpectSameOutput({Start(setsUp, 1), Render(kRate / 2), Start(playsOn, 2), Render(kRate * 3)});
}

TEST(SequencerMatchesFileplayer, ASongThatLastsNoTimePlaysOnce) {
    // Every event at tick 0: the player would run through all its repeats
    // inside one block of the audio thread.
    const std::string song = SmfHeader(0, 1) + Track(Ev(0, {0xC0, 19}) + Ev(0, {0x90, 60, 100}) + kEndOfTrack);
    const Played played = ThroughOurSequencer({Start(song, 9999), Render(kRate)});
    EXPECT_EQ(CountNoteOns(played.events), 1);
}

namespace {

// `notes` note-ons at tick 0 and their note-offs at tick 1: far more than the
// synthesizer can take in one chunk.
std::string DenseTick(int notes) {
    std::string t = Ev(0, {0x90, 0, 100});
    for (int i = 1; i < notes; ++i) t += Ev(0, {i % 128, 100});
    t += Ev(1, {0, 0});
    for (int i = 1; i < notes; ++i) t += Ev(0, {i % 128, 0});
    return t;
}

std::map<uint32_t, int> EventsPerChunk(const Played& played) {
    std::map<uint32_t, int> perChunk;
    for (const Sent& e : played.events) ++perChunk[e.block * 64 / plat::kMidiChunkSamples];
    return perChunk;
}

uint32_t BlockOfFirst(const Played& played, int type, int key) {
    for (const Sent& e : played.events)
        if (e.type == type && e.p1 == key) return e.block;
    return UINT32_MAX;
}

}  // namespace

TEST(SequencerBound, SendsAtMostWhatTheSynthesizerCanTakeInAChunk) {
    // 20,000 notes a play, played over and over: sent whole, each block of
    // the audio thread would spend seconds in the synthesizer.
    const std::string song = SmfHeader(0, 1, 96) + Track(DenseTick(20000) + kEndOfTrack);
    const Played played = ThroughOurSequencer({Start(song, 9999), Render(kRate)});
    const std::map<uint32_t, int> perChunk = EventsPerChunk(played);
    ASSERT_GE(perChunk.size(), size_t(kRate) / plat::kMidiChunkSamples);
    for (const auto& [chunk, count] : perChunk) ASSERT_LE(count, int(plat::kMidiEventsPerChunk)) << "chunk " << chunk;
    EXPECT_EQ(perChunk.begin()->second, int(plat::kMidiEventsPerChunk)) << "what it can take, it is sent";
}

TEST(SequencerBound, ATempoChangeAmongTheDroppedEventsStillCounts) {
    // A note a beat of 96 ticks on, the beat halved by a tempo change at tick
    // 0: it falls where it falls without a crowd around the change, though
    // the change is dropped with the notes beyond what the chunk can take.
    const std::string halved = Ev(0, {0xFF, 0x51, 3, 0x03, 0xD0, 0x90});  // 250,000 us a beat
    const std::string late = Ev(96, {0x91, 60, 100}) + Ev(96, {0x81, 60, 0}) + kEndOfTrack;
    auto crowd = [](int notes) {
        std::string t = Ev(0, {0x90, 0, 100});
        for (int i = 1; i < notes; ++i) t += Ev(0, {i % 50, 100});
        return t;
    };
    const std::string alone = SmfHeader(0, 1, 96) + Track(halved + late);
    const std::string crowded = SmfHeader(0, 1, 96) + Track(crowd(2000) + halved + crowd(1000) + late);
    const std::string unchanged = SmfHeader(0, 1, 96) + Track(crowd(3000) + late);
    const uint32_t want = BlockOfFirst(ThroughOurSequencer({Start(alone), Render(kRate)}), 0x90, 60);
    ASSERT_LT(want, 200u);
    const Played played = ThroughOurSequencer({Start(crowded), Render(kRate)});
    ASSERT_LT(EventsPerChunk(played).begin()->second, 2000) << "the tempo change is among the dropped";
    EXPECT_EQ(BlockOfFirst(played, 0x90, 60), want);
    EXPECT_GT(BlockOfFirst(ThroughOurSequencer({Start(unchanged), Render(kRate)}), 0x90, 60), want + 10)
        << "at the first tempo the note falls a good deal later";
}

TEST(SequencerBound, ASongInSmpteFramesCountsItsTicksASecond) {
    // 25 frames of 40 ticks: the note ends 1000 ticks, one second, after it
    // starts, and a tempo event changes nothing.
    for (const std::string& tempo : {std::string(), Ev(0, {0xFF, 0x51, 3, 0x03, 0xD0, 0x90})}) {
        const std::string song = SmfHeader(0, 1, 0xE728) + Track(tempo + Ev(0, {0xC0, 19}) + Ev(0, {0x90, 60, 100}) +
                                                                   Ev(1000, {0x80, 60, 0}) + kEndOfTrack);
        const Played played = ThroughOurSequencer({Start(song), Render(2 * kRate)});
        EXPECT_EQ(BlockOfFirst(played, 0x90, 60), 0u);
        const uint32_t end = BlockOfFirst(played, 0x80, 60);
        EXPECT_GE(end, uint32_t(kRate / 64));
        EXPECT_LE(end, uint32_t(kRate / 64 + 1));
    }
}

TEST(SequencerBound, EveryOneOfTwoHundredTracksIsPlayed) {
    std::string song = SmfHeader(1, 200, 96);
    for (int t = 0; t < 200; ++t) {
        const int channel = t % 16, key = 40 + t % 64;
        song += Track(Ev(uint32_t(t), {0x90 | channel, key, 100}) + Ev(96, {0x80 | channel, key, 0}) + kEndOfTrack);
    }
    const Played played = ThroughOurSequencer({Start(song), Render(3 * kRate)});
    EXPECT_EQ(CountNoteOns(played.events), 200);
}
