// The four songs: title march, driving game theme, the landing sting, the game-over lament.
#include <cstdio>
#include <cstring>
#include <sstream>

#include "assets.h"
#include "midi.h"

namespace {
// 480 ticks a beat, 240 an eighth, 1920 a bar. The songs leave MidiSong's ppq at its default, so
// kPpq must equal it.
const int kPpq = 480, kEighth = kPpq / 2, kBar = kPpq * 4;
const int kDrums = 9;  // channel 10

// "A4:2 C#5:1 r:1": note names with octave, lengths in eighth notes.
int KeyOf(const std::string& n) {
    // Semitones above C, indexed from A. The octave is raised by one because key 0 belongs to
    // octave -1: A4 is 9 + 12 * 5 = 69, C5 is 72. The first character must be a capital from A to
    // G, as nothing checks it.
    static const int base[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    int k = base[n[0] - 'A'];
    size_t i = 1;
    if (n[i] == '#') ++k, ++i;
    if (n[i] == 'b') --k, ++i;
    return k + 12 * (std::atoi(n.c_str() + i) + 1);
}

// Writes a line of notes from `tick` on; gives the tick after it.
uint32_t Line(MidiTrack& t, int ch, uint32_t tick, const char* notes, int vel, float legato = 0.92f, int shift = 0) {
    std::istringstream in(notes);
    std::string tok;
    while (in >> tok) {
        size_t colon = tok.find(':');
        // Each token needs a number after its colon; std::stof throws otherwise.
        float len = std::stof(tok.substr(colon + 1));
        uint32_t ticks = (uint32_t)(len * kEighth);
        std::string name = tok.substr(0, colon);
        // Legato shortens only the sounding part. With 0.5, a note of length 2 sounds for 240
        // ticks while the line still moves on by 480, so timing never drifts. Rests just advance.
        if (name != "r") t.Note(tick, (uint32_t)((float)ticks * legato), ch, KeyOf(name) + shift, vel);
        tick += ticks;
    }
    return tick;
}

struct Chord {
    int root;  // a key number in the bass register
    // Semitones above the root, not key numbers.
    int third, fifth;
};
Chord ChordOf(const char* name) {
    // Builds a name in octave 2, so "Am" becomes A2, key 45. Callers add 12 or more to lift chords
    // out of the bass.
    int root = KeyOf(std::string(1, name[0]) + (name[1] == '#' || name[1] == 'b' ? std::string(1, name[1]) : "") + "2");
    bool minor = std::strchr(name, 'm') != nullptr;
    return {root, minor ? 3 : 4, 7};
}

// Every song sets up each channel it uses in full, since the player keeps
// controller values from the song before.
void Setup(MidiTrack& t, int ch, int program, int volume, int pan) {
    t.Control(0, ch, 121, 0);  // reset controllers
    // On the drum channel the key number picks the instrument, so no program is sent.
    if (ch != kDrums) t.Program(0, ch, program);
    t.Control(0, ch, 7, volume);
    t.Control(0, ch, 10, pan);
    t.Control(0, ch, 11, 127);
    t.Control(0, ch, 91, 40);  // a little reverb
    // The two data bytes carry seven bits each, low first: 0x40 * 128 = 8192, the middle of the
    // range. Order 1 puts it ahead of notes starting at tick 0.
    t.events.push_back({0, 1, {(uint8_t)(0xE0 | ch), 0x00, 0x40}});  // pitch bend centred
}

void Drum(MidiTrack& t, uint32_t tick, int key, int vel) { t.Note(tick, kEighth / 2, kDrums, key, vel); }
const int kKick = 36, kSnare = 38, kHat = 42, kOpenHat = 46, kCrash = 49, kTomLo = 45, kTomMid = 47, kTomHi = 50;

void SnareFill(MidiTrack& d, uint32_t barStart) {
    // Eight sixteenths fill beats three and four, from tick 960 to 1800 of the bar. The drum
    // changes every two hits while velocity climbs from 80 to 115.
    for (int i = 0; i < 8; ++i) {
        int key = i < 2 ? kSnare : (i < 4 ? kTomHi : (i < 6 ? kTomMid : kTomLo));
        Drum(d, barStart + kPpq * 2 + (unsigned)(i * kPpq / 4), key, 80 + i * 5);
    }
}

MidiSong TitleSong() {
    // A jaunty minor-key march, 16 bars at 120 beats a minute (32 seconds), looping.
    MidiSong s;
    s.bpm = 120;
    // One chord a bar. Strings, pizzicato and bass all read this table, so changing a name moves
    // the whole accompaniment, but not the written-out tune.
    const char* chords[16] = {"Am", "F", "C", "G", "Am", "F", "G", "E", "F", "G", "Em", "Am", "Dm", "G", "E", "E"};
    MidiTrack lead{"Trumpets", {}}, strings{"Strings", {}}, pizz{"Pizzicato", {}}, bass{"Bass", {}}, drums{"Drums", {}};
    MidiTrack horn{"Horns", {}}, glock{"Glockenspiel", {}};
    Setup(horn, 4, 60, 84, 30);
    Setup(glock, 5, 9, 70, 96);
    // The glockenspiel doubles the tune's second phrase; the horns answer in the second half.
    Line(glock, 5, 4 * kBar,
         "A4:2 C5:1 E5:1 A5:2 B5:1 C6:1  C6:2 A5:1 F5:1 A5:2 C6:2  B5:2 G5:1 D5:1 G5:1 A5:1 B5:2  G#5:4 E5:2 r:2", 64,
         0.5f, 12);
    // Eight bars of horn notes from bar index 8 end exactly at the song's length.
    Line(horn, 4, 8 * kBar, "C5:4 A4:4  B4:4 D5:4  G4:4 B4:4  C5:4 E5:2 C5:2  D5:4 F5:4  D5:4 B4:4  G#4:4 B4:4  G#4:8",
         76, 0.95f);
    Setup(lead, 0, 56, 104, 64);
    Setup(strings, 1, 48, 72, 44);
    Setup(pizz, 2, 45, 92, 84);
    Setup(bass, 3, 32, 100, 64);
    Setup(drums, kDrums, 0, 96, 64);
    // The note lengths add up to 128 eighths, 16 bars. Keep that sum when editing, or the tune
    // slips against the chords.
    Line(lead, 0, 0,
         "A4:2 C5:1 E5:1 A5:3 G5:1  F5:2 E5:1 D5:1 C5:2 A4:2  G4:1 C5:1 E5:1 G5:1 E5:2 C5:2  D5:3 B4:1 G4:4 "
         "A4:2 C5:1 E5:1 A5:2 B5:1 C6:1  C6:2 A5:1 F5:1 A5:2 C6:2  B5:2 G5:1 D5:1 G5:1 A5:1 B5:2  G#5:4 E5:2 r:2 "
         "A5:3 G5:1 F5:2 E5:2  D5:3 E5:1 F5:2 G5:2  E5:3 D5:1 B4:2 G4:2  A4:2 C5:2 E5:4 "
         "F5:2 E5:1 D5:1 A5:2 F5:2  G5:2 F5:1 E5:1 D5:2 B4:2  E5:2 G#5:2 B5:2 D6:2  B5:4 G#5:2 E5:2",
         100, 0.85f);
    for (int b = 0; b < 16; ++b) {
        uint32_t at = (uint32_t)(b * kBar);
        Chord c = ChordOf(chords[b]);
        int r = c.root + 12;
        // Ending 20 ticks early releases each chord before the next bar strikes, even when both
        // share a key.
        for (int k : {r + 12, r + 12 + c.third, r + 12 + c.fifth}) strings.Note(at, kBar - 20, 1, k, 62);
        // Climbs from the root to the octave and back down, so it works for major and minor chords
        // alike.
        const int arp[8] = {0, c.third, c.fifth, 12, c.fifth, c.third, 0, c.fifth};
        for (int i = 0; i < 8; ++i)
            pizz.Note(at + (unsigned)(i * kEighth), kEighth / 2, 2, r + 12 + arp[i], i % 2 ? 60 : 78);
        // March bass: root and fifth, with a walk into the next bar.
        bass.Note(at, kPpq - 40, 3, c.root, 100);
        bass.Note(at + kPpq, kPpq - 40, 3, c.root + 7, 90);
        bass.Note(at + 2 * kPpq, kPpq - 40, 3, c.root + 12, 96);
        // Beat four splits into two eighths, on the fifth and then the fourth above the root, to
        // lead into the next bar.
        bass.Note(at + 3 * kPpq, kEighth - 20, 3, c.root + 7, 86);
        bass.Note(at + 3 * kPpq + kEighth, kEighth - 20, 3, c.root + 5, 80);
        for (int beat = 0; beat < 4; ++beat) {
            uint32_t t = at + (unsigned)(beat * kPpq);
            Drum(drums, t, beat % 2 ? kSnare : kKick, beat % 2 ? 92 : 104);
            Drum(drums, t, kHat, 70);
            Drum(drums, t + kEighth, kHat, 52);
        }
        // A soft snare on the bar's last sixteenth, tick 1800, picks up into the next downbeat.
        Drum(drums, at + 3 * kPpq + kEighth + kEighth / 2, kSnare, 60);
        if (b % 8 == 0) Drum(drums, at, kCrash, 96);
        // Fills close bars 8 and 16, just before the crash that opens the next half or the repeat.
        if (b % 8 == 7) SnareFill(drums, at);
    }
    s.lengthTicks = 16 * kBar;
    // The tracks are copied into the song here, so notes added to the local ones afterwards would
    // be lost.
    s.tracks = {lead, strings, pizz, bass, drums, horn, glock};
    return s;
}

MidiSong GameSong() {
    // Driving rock in E minor, 32 bars at 150 beats a minute (51.2 seconds), looping.
    MidiSong s;
    s.bpm = 150;
    const char* chords[32] = {"Em", "Em", "C", "D", "Em", "Em", "C", "B",  "Em", "C",  "G",  "D", "Em", "C",  "B", "B",
                              "Am", "Am", "Em", "Em", "C", "D", "B", "B", "Em", "Em", "C", "D", "Em", "Em", "C", "B"};
    MidiTrack lead{"Lead", {}}, gtr{"Guitar", {}}, bass{"Bass", {}}, drums{"Drums", {}}, pad{"Organ", {}};
    Setup(lead, 0, 81, 92, 64);
    Setup(gtr, 1, 29, 84, 40);
    Setup(bass, 2, 34, 104, 64);
    Setup(pad, 3, 17, 56, 88);
    Setup(drums, kDrums, 0, 100, 64);
    const char* riff[4] = {"E4:1 E4:1 G4:1 E4:1 A4:1 E4:1 B4:1 A4:1", "C5:1 C5:1 B4:1 C5:1 D5:1 C5:1 B4:1 G4:1",
                           "D5:1 D5:1 C5:1 D5:1 E5:1 D5:1 C5:1 A4:1", "B4:1 B4:1 A4:1 B4:1 D#5:1 B4:1 F#4:1 D#4:1"};
    uint32_t t = 4 * kBar;
    // Each call returns where its bar ended and the next starts there. The lead stays silent for
    // four bars, then plays the riffs that fit Em, Em, C and B, the chords of bars 5 to 8.
    for (int i : {0, 0, 1, 3}) t = Line(lead, 0, t, riff[i], 92, 0.8f);
    // 24 bars of melody, from bar index 8 to the end of the song.
    Line(lead, 0, 8 * kBar,
         "E5:2 G5:2 B5:3 A5:1  G5:2 E5:2 C5:2 E5:2  D5:2 G5:2 B5:2 D6:2  C6:3 B5:1 A5:2 F#5:2 "
         "E5:1 E5:1 G5:1 B5:1 E6:2 D6:2  C6:2 B5:2 G5:2 E5:2  F#5:2 A5:2 B5:2 D#6:2  F#6:4 D#6:2 B5:2 "
         "A5:6 G5:2  E5:8  G5:4 F#5:2 E5:2  B4:8  C5:4 E5:4  F#5:4 A5:4  B5:8  B5:4 A5:2 F#5:2 "
         "B5:2 A5:1 G5:1 E5:2 G5:2  B5:2 D6:2 E6:4  E6:2 D6:1 C6:1 G5:2 E5:2  F#5:2 A5:2 D6:2 F#5:2 "
         "G5:2 F#5:1 E5:1 B4:2 E5:2  G5:2 B5:2 E6:4  E6:2 C6:2 G5:2 C6:2  B5:3 A5:1 F#5:2 D#5:2",
         100, 0.9f);
    for (int b = 0; b < 32; ++b) {
        uint32_t at = (uint32_t)(b * kBar);
        Chord c = ChordOf(chords[b]);
        // Bars 17 to 24 are the quieter middle: the guitar holds its accents, the organ comes in
        // and the in-between hi-hats drop out.
        bool bridge = b >= 16 && b < 24;
        // Power chords in a 3-3-2 accent, palm-muted in between.
        for (int i = 0; i < 8; ++i) {
            // Accents on eighths 0, 3 and 6 split the bar into 3 + 3 + 2.
            bool accent = i == 0 || i == 3 || i == 6;
            int vel = accent ? 108 : 72;
            uint32_t len = accent ? kEighth - 10 : kEighth / 2;
            if (bridge && !accent) continue;
            // With the muted notes gone, each accent is held until just before the next: 700, 700
            // and 460 ticks.
            if (bridge) len = (i == 6 ? 2 : 3) * kEighth - 20;
            for (int k : {c.root + 12, c.root + 19, c.root + 24})
                gtr.Note(at + (unsigned)(i * kEighth), len, 1, k, vel);
        }
        // Repeats the root in eighths and jumps an octave on the seventh, together with the
        // guitar's last accent.
        for (int i = 0; i < 8; ++i)
            bass.Note(at + (unsigned)(i * kEighth), kEighth - 30, 2, c.root + (i == 6 ? 12 : 0), i % 2 ? 88 : 104);
        // The guitar plays no thirds, so in these bars it is the organ that makes a chord major or
        // minor.
        if (bridge)
            for (int k : {c.root + 24, c.root + 24 + c.third, c.root + 31}) pad.Note(at, kBar - 20, 3, k, 70);
        for (int i = 0; i < 8; ++i) {
            uint32_t tk = at + (unsigned)(i * kEighth);
            if (i == 0 || i == 4 || i == 5) Drum(drums, tk, kKick, 110);
            if (i == 2 || i == 6) Drum(drums, tk, kSnare, 104);
            // The hi-hat opens on the last eighth of every second bar.
            Drum(drums, tk, i == 7 && b % 2 ? kOpenHat : kHat, i % 2 ? 60 : 84);
            if (!bridge) Drum(drums, tk + kEighth / 2, kHat, 44);
        }
        if (b % 8 == 0) Drum(drums, at, kCrash, 110);
        if (b % 8 == 7) SnareFill(drums, at);
    }
    s.lengthTicks = 32 * kBar;
    s.tracks = {lead, gtr, bass, pad, drums};
    return s;
}

MidiSong LandingSong() {
    // Sad trombones: four falling notes, the last one wobbling (2 seconds).
    MidiSong s;
    s.bpm = 120;
    MidiTrack bone{"Trombone", {}}, tuba{"Tuba", {}}, drums{"Drums", {}};
    Setup(bone, 0, 57, 110, 64);
    Setup(tuba, 1, 58, 100, 64);
    Setup(drums, kDrums, 0, 96, 64);
    // This line and the next both start at tick 0 on one channel, giving two trombone voices that
    // fall together by semitones.
    Line(bone, 0, 0, "G4:1 F#4:1 F4:1 E4:4", 110, 0.9f);
    Line(bone, 0, 0, "B3:1 A#3:1 A3:1 G#3:4", 96, 0.9f);
    Line(tuba, 1, 0, "E2:1 D#2:1 D2:1 C#2:4", 100, 0.9f);
    // Pitch wobble on the last note.
    for (int i = 0; i < 16; ++i) {
        // Swings 700 either side of the centre. The sixteenth event returns to 8192, so the
        // channel isn't left out of tune.
        int bend = 8192 + ((i % 2) ? -700 : 700);
        if (i == 15) bend = 8192;
        // Events run every 60 ticks from 840, shortly after the last note starts at 720, to 1740,
        // inside the song's 1920. A bend of 8892 splits into low byte 60 and high byte 69. The
        // plain 0xE0 works because the trombone is on channel 0.
        bone.events.push_back({(uint32_t)(3 * kEighth + 120 + i * 60), 1,
                               {0xE0, (uint8_t)(bend & 0x7F), (uint8_t)(bend >> 7)}});
    }
    Drum(drums, 0, kCrash, 70);
    Drum(drums, 3 * kEighth, kTomLo, 100);
    Drum(drums, 3 * kEighth, kKick, 110);
    s.lengthTicks = 8 * kEighth;  // 2 seconds
    s.tracks = {bone, tuba, drums};
    return s;
}

MidiSong GameOverSong() {
    // A slow lament in A minor while the statistics appear: 18 beats at 84 (under 13 seconds).
    MidiSong s;
    s.bpm = 84;
    MidiTrack piano{"Piano", {}}, strings{"Strings", {}}, bass{"Bass", {}};
    // Quiet, but not so far under the other songs that it vanishes.
    Setup(piano, 0, 0, 118, 64);
    Setup(strings, 1, 49, 92, 50);
    Setup(bass, 2, 42, 100, 70);
    // The tune lasts 36 eighths, which is the 18 beats of the song.
    Line(piano, 0, 0, "E5:3 D5:1 C5:2 B4:2  A4:3 B4:1 C5:2 A4:2  D5:3 E5:1 F5:2 E5:1 D5:1  C5:2 B4:2 G#4:4  A4:4", 100,
         0.98f);
    const char* chords[5] = {"Am", "F", "Dm", "E", "Am"};
    for (int b = 0; b < 5; ++b) {
        Chord c = ChordOf(chords[b]);
        // The fifth chord gets half a bar, since the song stops after two beats of it.
        uint32_t at = (uint32_t)(b * kBar), len = b == 4 ? kBar / 2 : kBar;
        for (int k : {c.root + 12, c.root + 12 + c.third, c.root + 12 + c.fifth}) strings.Note(at, len - 20, 1, k, 66);
        bass.Note(at, len - 20, 2, c.root, 80);
        // Broken chords in the piano's left hand.
        const int arp[4] = {0, c.fifth, 12, c.third + 12};
        // Each note lasts two eighths and so rings into the next one, while the pattern returns to
        // a key only after four. The last bar plays its root once and holds it.
        for (int i = 0; i < (b == 4 ? 1 : 8); ++i)
            piano.Note(at + (unsigned)(i * kEighth), b == 4 ? len - 20 : kEighth * 2, 0, c.root + 12 + arp[i % 4], 66);
    }
    // 4 * 1920 + 960 = 8640 ticks, or 18 beats.
    s.lengthTicks = 4 * kBar + kBar / 2;
    s.tracks = {piano, strings, bass};
    return s;
}
}  // namespace

// Stops at the first file that can't be written and returns false, leaving earlier files in place.
// The music folder must already exist; main creates it. Note the numbering: the game-over song is
// mc002 and the landing sting mc003.
bool WriteSongs(const std::string& dir) {
    return WriteMidi(dir + "/music/mc000.dat", TitleSong()) && WriteMidi(dir + "/music/mc001.dat", GameSong()) &&
           WriteMidi(dir + "/music/mc002.dat", GameOverSong()) && WriteMidi(dir + "/music/mc003.dat", LandingSong());
}
