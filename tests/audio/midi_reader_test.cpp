// The song reader: what a well-formed Standard MIDI File becomes, and every
// way a file can fall short of one, each refused whole.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>
#include <string>
#include <vector>

#include "audio/midi_reader.h"
#include "audio_fixtures.h"
#include "headless_run.h"

using namespace audiotest;
namespace fs = std::filesystem;

namespace {

struct Read {
    int32_t result;
    plat::MidiSequence song;
    const char* why;  // said of a refused song
};

// Writes the bytes to one shared song.dat and reads it back through the reader's real path-based
// entry. The static folder is made on the first call and each later call overwrites the file, so
// calls must not run side by side.
Read ReadBytes(const std::string& bytes) {
    static const fs::path dir = MakeTempDir("midi");
    WriteFile(dir / "song.dat", bytes);
    Read r{0, {}, "not set"};
    r.result = ReadMidiFile((dir / "song.dat").c_str(), &r.song, &r.why);
    return r;
}

// One track event: the delta as a variable-length number, then the bytes as given. Leave out the
// status byte and the event relies on running status, as Ev(5, {64, 90}) does after a 0x91 note.
std::string Ev(uint32_t delta, std::initializer_list<int> bytes) {
    std::string s = Vlq(delta);
    for (int b : bytes) s += char(b);
    return s;
}

// A flat copy of a sequence event, with the equality and printing that gtest needs to compare
// whole lists and show where they differ.
struct Event {
    uint32_t tick;
    int status, a, b, c;
    bool operator==(const Event& o) const {
        return tick == o.tick && status == o.status && a == o.a && b == o.b && c == o.c;
    }
};
std::ostream& operator<<(std::ostream& os, const Event& e) {
    return os << "{" << e.tick << ", " << e.status << ", " << e.a << ", " << e.b << ", " << e.c << "}";
}

std::vector<Event> Events(const plat::MidiSequence& song) {
    std::vector<Event> out;
    for (const plat::MidiEvent& e : song.events) out.push_back({e.tick, e.status, e.data[0], e.data[1], e.data[2]});
    return out;
}

const int kEnd = plat::kMidiTrackEnd, kTempo = plat::kMidiTempo, kSysex = plat::kMidiSysex;

}  // namespace

TEST(MidiReader, ReadsEventsWithTheirTicksTrackAfterTrack) {
    // Running status, a zero-velocity note-on, program and pitch-bend, meta
    // events that play no part, a tempo, a sysex with and without its F7, an
    // escape, and a second track after an alien chunk.
    const std::string first = Ev(0, {0xFF, 0x03, 3, 'a', 'b', 'c'}) + Ev(0, {0xC1, 19}) + Ev(10, {0x91, 60, 100}) +
                              Ev(5, {64, 90}) + Ev(20, {60, 0}) + Ev(0, {0xFF, 0x51, 3, 0x07, 0xA1, 0x20}) +
                              Ev(3, {0xF0, 4, 0x7E, 0x7F, 0x09, 0xF7}) + Ev(1, {0xF7, 2, 0xF8, 0xFA}) +
                              Ev(2, {0xF0, 2, 0x41, 0x10}) + Ev(0, {0xFF, 0x59, 2, 0, 0}) + Ev(7, {0xE1, 0x00, 0x40}) +
                              Ev(0x0FFFFFFF, {0xFF, 0x2F, 0});
    const std::string second = Ev(480, {0x99, 36, 127}) + Ev(0, {0xD9, 50});  // no end-of-track event
    // The header's count of 2 covers track chunks alone: JUNK is stepped over by its length of 3
    // and takes no place among them.
    Read r = ReadBytes(SmfHeader(1, 2, 96) + Track(first) + "JUNK" + Be32(3) + "xyz" + Track(second));
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.song.division, 96);
    // Events stay in file order and are not merged by time, so the second track starts over at
    // tick 480 after a far later one. A sysex event carries in its three data bytes the big-endian
    // index of its message, here 0 and 1.
    const std::vector<Event> want = {
        {0, 0xC1, 19, 0, 0},    {10, 0x91, 60, 100, 0}, {15, 0x91, 64, 90, 0},  {35, 0x91, 60, 0, 0},
        {35, kTempo, 0x07, 0xA1, 0x20}, {38, kSysex, 0, 0, 0}, {41, kSysex, 0, 0, 1}, {48, 0xE1, 0, 0x40, 0},
        {48 + 0x0FFFFFFF, kEnd, 0, 0, 0},
        {480, 0x99, 36, 127, 0}, {480, 0xD9, 50, 0, 0},
    };
    EXPECT_EQ(Events(r.song), want);
    // Each entry is the running count of events at a track's end: 9 from the first track, then 9 +
    // 2 = 11.
    EXPECT_EQ(r.song.trackEnds, (std::vector<uint32_t>{9, 11}));
    EXPECT_EQ(r.song.sysexBytes, (std::vector<uint8_t>{0x7E, 0x7F, 0x09, 0x41, 0x10}));
    // One entry more than there are messages, so message i always has an end at i + 1: bytes 0 to
    // 3 for the first, 3 to 5 for the second. The closing F7 of the first is not stored.
    EXPECT_EQ(r.song.sysexStarts, (std::vector<uint32_t>{0, 3, 5}));
}

TEST(MidiReader, AcceptsTheLayoutsTheFormatAllows) {
    const std::string track = Track(Ev(0, {0x90, 60, 100}) + Ev(96, {0x80, 60, 0}) + kEndOfTrack);
    // The length of 8 is passed because the literal holds zero bytes that would otherwise end it.
    // It reads as format 0, one track, division 0x01E0 = 480, and two extra bytes to be skipped.
    std::string longHeader = std::string("MThd", 4) + Be32(8) + std::string("\0\0\0\x01\x01\xE0\xAB\xCD", 8) + track;
    // A division with its top bit set counts SMPTE time: the high byte is the negated frame rate
    // and the low byte the ticks a frame. 0xE728 gives -25 and 40; 0xE350 gives -29, which stands
    // for 29.97, and 80.
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"format 0", SmfHeader(0, 1) + track},
        {"format 2", SmfHeader(2, 2) + track + track},
        {"a header longer than six bytes", longHeader},
        {"bytes after the last track", SmfHeader(0, 1) + track + "trailing"},
        {"bytes after end-of-track inside the chunk", SmfHeader(0, 1) + Track(Ev(0, {0x90, 60, 1}) + kEndOfTrack + "zz")},
        {"an empty track", SmfHeader(1, 2) + Track("") + track},
        {"1024 tracks", [&] {
             std::string s = SmfHeader(1, 1024);
             for (int i = 0; i < 1024; ++i) s += track;
             return s;
         }()},
        {"25 frames a second of 40 ticks", SmfHeader(0, 1, 0xE728) + track},
        {"29.97 frames a second of 80 ticks", SmfHeader(0, 1, 0xE350) + track},
    };
    for (const Case& c : cases) {
        const Read r = ReadBytes(c.bytes);
        EXPECT_EQ(r.result, 0) << c.name << ": " << (r.why ? r.why : "");
        // ReadBytes starts the reason at "not set", so null here means the reader itself cleared
        // it on success.
        EXPECT_EQ(r.why, nullptr) << c.name;
    }
}

TEST(MidiReader, RefusesWhatIsNoWellFormedSong) {
    const std::string note = Ev(0, {0x90, 60, 100});
    const std::string good = Track(note + kEndOfTrack);
    std::string headerPastEnd = SmfHeader(0, 1) + good;
    // Overwrites the length field that follows the four-byte id, so a file of a few dozen bytes
    // claims a header of almost 2 GiB.
    headerPastEnd.replace(4, 4, Be32(0x7FFFFFF0u));
    // Many rows put a sound note ahead of the damage, so running status is already set and the
    // fault lies in what follows. Among the divisions, 0xE928 is -23, a rate the format lacks, and
    // 0xE700 is 25 frames with 0 ticks each.
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"an empty file", ""},
        {"no MThd", "MThx" + SmfHeader(0, 1).substr(4) + good},
        {"a header shorter than six bytes", std::string("MThd", 4) + Be32(4) + std::string(4, '\0') + good},
        {"a header running past the file", headerPastEnd},
        {"format 3", SmfHeader(3, 1) + good},
        {"no tracks", SmfHeader(0, 0)},
        {"1025 tracks", SmfHeader(1, 1025) + good},
        {"a division of 0", SmfHeader(0, 1, 0) + good},
        {"23 frames a second", SmfHeader(0, 1, 0xE928) + good},
        {"no ticks a frame", SmfHeader(0, 1, 0xE700) + good},
        {"fewer tracks than the header says", SmfHeader(1, 2) + good},
        {"a track longer than the file", TruncatedSong(25600)},
        {"a chunk id that is not text", SmfHeader(0, 1) + "\xC1\xC2\xC3\xC4" + Be32(0) + good},
        {"an endless variable-length number", EndlessNumberSong()},
        {"a five-byte number", SmfHeader(0, 1) + Track("\x81\x81\x81\x81\x01\x90\x3C\x40")},
        {"an unterminated sysex", UnterminatedSysexSong()},
        {"an escape longer than its track", SmfHeader(0, 1) + Track(note + Ev(0, {0xF7, 9, 1}))},
        {"a meta event longer than its track", SmfHeader(0, 1) + Track(note + Ev(0, {0xFF, 0x01, 9, 'a'}))},
        {"a note cut off by the track's end", SmfHeader(0, 1) + Track(note + Ev(0, {0x80, 60}))},
        {"a delta time with no event", SmfHeader(0, 1) + Track(note + Ev(5, {}))},
        {"running status with nothing to run on", SmfHeader(0, 1) + Track(Ev(0, {60, 100}))},
        // Read as more of the same, these would pass for a meta event and a
        // sysex: running status does not run on after either.
        {"running status after a meta event",
         SmfHeader(0, 1) + Track(note + Ev(0, {0xFF, 0x01, 0}) + Ev(0, {61, 1}) + kEndOfTrack)},
        {"running status after a sysex",
         SmfHeader(0, 1) + Track(note + Ev(0, {0xF0, 1, 0xF7}) + Ev(0, {1, 0x7E}) + kEndOfTrack)},
        {"a data byte with its top bit set", SmfHeader(0, 1) + Track(Ev(0, {0x90, 0xBC, 100}))},
        {"a system message", SmfHeader(0, 1) + Track(note + Ev(0, {0xF2, 1, 2}))},
        {"a meta type with its top bit set", SmfHeader(0, 1) + Track(note + Ev(0, {0xFF, 0x81, 0}))},
        {"an end-of-track event with data", SmfHeader(0, 1) + Track(note + Ev(0, {0xFF, 0x2F, 1, 0}))},
        {"a tempo of two bytes", SmfHeader(0, 1) + Track(note + Ev(0, {0xFF, 0x51, 2, 1, 2}))},
        {"a tempo of 0", SmfHeader(0, 1) + Track(note + Ev(0, {0xFF, 0x51, 3, 0, 0, 0}))},
        {"a time signature of three bytes", SmfHeader(0, 1) + Track(note + Ev(0, {0xFF, 0x58, 3, 4, 2, 24}))},
        {"a key signature of one byte", SmfHeader(0, 1) + Track(note + Ev(0, {0xFF, 0x59, 1, 0}))},
        {"an SMPTE offset of four bytes", SmfHeader(0, 1) + Track(note + Ev(0, {0xFF, 0x54, 4, 0, 0, 0, 0}))},
        {"a tick beyond 31 bits", SmfHeader(0, 1) + Track(Ev(0x0FFFFFFF, {0x90, 1, 1}) + Ev(0x0FFFFFFF, {0x80, 1, 1}) +
                                                       Ev(0x0FFFFFFF, {0x90, 1, 1}) + Ev(0x0FFFFFFF, {0x80, 1, 1}) +
                                                       Ev(0x0FFFFFFF, {0x90, 1, 1}) + Ev(0x0FFFFFFF, {0x80, 1, 1}) +
                                                       Ev(0x0FFFFFFF, {0x90, 1, 1}) + Ev(0x0FFFFFFF, {0x80, 1, 1}) +
                                                       Ev(0x0FFFFFFF, {0x90, 1, 1}))},
    };
    // In the last row each delta is 2^28 - 1, the largest a four-byte number holds. Eight of them
    // add up to 2^31 - 8, which still fits in 31 bits; the ninth goes past it.
    for (const Case& c : cases) {
        const Read r = ReadBytes(c.bytes);
        EXPECT_EQ(r.result, -1) << c.name;
        EXPECT_NE(r.why, nullptr) << c.name << ": a song that is there is refused with a reason";
    }
}

// Holds only for a song whose last track ends with the file: bytes after the last track are
// ignored, so a cut among such bytes would still read. A replacement for mc003.dat must keep to
// that.
TEST(MidiReader, EveryCutOfASongIsRefused) {
    const std::string song = ReadFile(fs::path(LOPSTRIKE_DATA) / "music" / "mc003.dat");
    // The whole song has to read first, or the refusals below would prove nothing about the cuts.
    ASSERT_EQ(ReadBytes(song).result, 0);
    for (size_t keep = 0; keep < song.size(); ++keep)
        EXPECT_EQ(ReadBytes(song.substr(0, keep)).result, -1) << "cut at " << keep;
}

TEST(MidiReader, DamagedSongsGiveOnlyEventsTheSequencerCanSend) {
    // Whatever the damage, a song that reads holds tracks that account for
    // every event, channel messages with seven-bit data, and sysex indices
    // inside the list.
    const std::string whole = ReadFile(fs::path(LOPSTRIKE_DATA) / "music" / "mc001.dat");
    // The fixed seed gives the same damage on every run, so a failing round can be repeated.
    std::mt19937 random(99);
    int loaded = 0;
    for (int round = 0; round < 2000; ++round) {
        std::string bytes = whole;
        // One to six bytes are overwritten. Two hits may land on the same byte, or write the value
        // already there, so a round can leave the song unharmed.
        const int hits = 1 + int(random() % 6);
        for (int h = 0; h < hits; ++h) bytes[random() % bytes.size()] = char(random());
        Read r = ReadBytes(bytes);
        // Refusing a damaged song is a right answer too; the checks below are for those that still
        // read.
        if (r.result != 0) continue;
        ++loaded;
        ASSERT_FALSE(r.song.trackEnds.empty());
        // The last running count must equal the number of events, or some event would belong to no
        // track.
        ASSERT_EQ(r.song.trackEnds.back(), r.song.events.size());
        for (const plat::MidiEvent& e : r.song.events) {
            ASSERT_LE(e.tick, uint32_t(INT32_MAX));
            if (e.status >= 0x80) {
                ASSERT_TRUE(e.data[0] < 0x80 && e.data[1] < 0x80);
            } else if (e.status == plat::kMidiSysex) {
                // The index plus one must be a valid entry as well, since that entry marks the
                // message's end. With two messages there are three starts, and the highest index
                // allowed is 1.
                ASSERT_LT(size_t(e.data[0] << 16 | e.data[1] << 8 | e.data[2]) + 1, r.song.sysexStarts.size());
            }
        }
    }
    // Guards against a test that passes because every round was refused and nothing was checked.
    EXPECT_GT(loaded, 0);
}

TEST(MidiReader, APipeAFolderOrADeviceIsMissing) {
    const fs::path dir = MakeTempDir("midi-special");
    const fs::path fifo = dir / "fifo.dat";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    plat::MidiSequence song;
    bool blocked = false;
    // Opening a FIFO to read normally waits until a writer opens it, so a plain open could hang
    // the game on such a file.
    EXPECT_EQ(ReadOfPipe(fifo, [&] { return ReadMidiFile(fifo.c_str(), &song); }, &blocked), -1);
    EXPECT_FALSE(blocked) << "the read waited on the pipe";
    EXPECT_EQ(ReadMidiFile(dir.c_str(), &song), -1);
    // This device never reaches an end, so reading until the end of the file would not return.
    EXPECT_EQ(ReadMidiFile("/dev/zero", &song), -1);
    // Starting from a non-null text tells a reason that was set to null from one left untouched.
    const char* why = "not set";
    EXPECT_EQ(ReadMidiFile((dir / "missing.dat").c_str(), &song, &why), -1);
    EXPECT_EQ(why, nullptr) << "a missing song just goes missing";
}

TEST(MidiReader, ASongLargerThanSixteenMegabytesIsRefused) {
    const fs::path dir = MakeTempDir("midi-large");
    const std::string track = Track(Ev(0, {0x90, 60, 100}) + kEndOfTrack);
    const fs::path path = dir / "large.dat";
    WriteFile(path, SmfHeader(0, 1) + track);
    plat::MidiSequence song;
    // Growing the file fills it with zeros after its one track. At 16,777,216 bytes it is the
    // largest size accepted.
    fs::resize_file(path, 16u << 20);  // trailing bytes are ignored...
    EXPECT_EQ(ReadMidiFile(path.c_str(), &song), 0);
    fs::resize_file(path, (16u << 20) + 1);  // ...up to the size no song needs
    // The song is unchanged and one more zero follows it, so the size alone makes the difference.
    EXPECT_EQ(ReadMidiFile(path.c_str(), &song), -1);
}
