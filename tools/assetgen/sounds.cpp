// The game's sound effects and bunny voices, each at the rate the game plays it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "assets.h"
#include "synth.h"

namespace {
using S = Syllable;

Sound Gunshot() {
    // Short and sharp: it restarts every sixth frame.
    Sound s(22050, 0.095f);
    Rng r(1);
    AddNoise(s, r, 0, 0.095f, 5000, 1500, 0.6f, 1.0f, 0.0005f, 0.018f);
    AddNoise(s, r, 0, 0.09f, 900, 300, 0.9f, 0.7f, 0.001f, 0.03f);
    AddTone(s, 0, 0.09f, 160, 55, Wave::Sine, 0.8f, 0.001f, 0.03f);
    return s;
}

Sound CrateDrop() {
    // A supply plane drones past overhead, then the crate's canopy snaps open.
    Sound s(11025, 1.4f);
    Sound drone(11025, 1.4f);
    AddTone(drone, 0, 1.4f, 98, 74, Wave::Saw, 1.0f, 0.35f, 0);
    const float kTwoPi = 6.2831853f;
    for (int i = 0; i < drone.N(); ++i) {
        float t = drone.T(i);
        float swell = std::sin(3.14159265f * std::min(1.0f, t / 1.3f));  // approaching, overhead, gone
        float prop = 0.65f + 0.35f * std::sin(kTwoPi * 23 * t);
        s.s[(size_t)i] += drone.s[(size_t)i] * swell * swell * prop * 0.6f;
    }
    LowPass(s, 900);
    Rng r(2);
    AddNoise(s, r, 0.8f, 0.45f, 800, 220, 0.7f, 1.0f, 0.004f, 0.08f);
    AddTone(s, 0.8f, 0.3f, 110, 60, Wave::Sine, 0.5f, 0.003f, 0.07f);
    return s;
}

Sound PickupCollected() {
    Sound s(22050, 0.4f);
    Rng r(3);
    AddClick(s, r, 0, 1800, 0.6f, 0.012f);
    const float notes[3] = {1318.5f, 1568.0f, 2093.0f};
    for (int i = 0; i < 3; ++i)
        AddTone(s, 0.05f + 0.07f * (float)i, 0.16f, notes[i], notes[i], Wave::Square, 0.35f, 0.003f, 0.06f);
    return s;
}

Sound CrateBurst() {
    // Splintering boards: a crack and a clatter of wood.
    Sound s(11025, 0.6f);
    Rng r(4);
    AddNoise(s, r, 0, 0.25f, 2500, 800, 0.8f, 1.0f, 0.001f, 0.04f);
    const float at[6] = {0, 0.03f, 0.09f, 0.16f, 0.26f, 0.38f};
    for (int i = 0; i < 6; ++i) AddClick(s, r, at[i], (float)(260 + 130 * (i % 3)), 0.8f - 0.1f * (float)i, 0.02f);
    AddTone(s, 0, 0.2f, 120, 70, Wave::Sine, 0.6f, 0.002f, 0.05f);
    return s;
}

Sound Reload() {
    // Magazine out, magazine in, bolt back and home.
    Sound s(22050, 0.7f);
    Rng r(5);
    AddClick(s, r, 0.0f, 1400, 0.5f, 0.012f);
    AddNoise(s, r, 0.02f, 0.08f, 3000, 2000, 1.5f, 0.15f, 0.01f, 0.03f);
    AddClick(s, r, 0.24f, 900, 0.9f, 0.018f);
    AddClick(s, r, 0.25f, 2600, 0.4f, 0.01f);
    AddNoise(s, r, 0.42f, 0.07f, 4000, 2500, 1.0f, 0.35f, 0.005f, 0.02f);
    AddClick(s, r, 0.43f, 1700, 0.6f, 0.012f);
    AddClick(s, r, 0.55f, 1100, 0.95f, 0.02f);
    return s;
}

// A brass note: a saw whose brightness follows its swell.
void Brass(Sound& s, float start, float dur, float f, float amp) {
    // Three layers whose shares add up to 1.2 times amp. The saw and square drift up by 0.1% while
    // the sine starts 0.2% flat, and the small mismatch makes the note beat gently instead of
    // sounding fixed.
    AddTone(s, start, dur, f, f * 1.001f, Wave::Saw, amp * 0.55f, 0.03f, dur * 1.5f);
    AddTone(s, start, dur, f, f * 1.001f, Wave::Square, amp * 0.3f, 0.02f, dur * 1.5f);
    AddTone(s, start, dur, f * 0.998f, f * 0.999f, Wave::Sine, amp * 0.35f, 0.02f, dur * 2);
}

Sound NewTopScore() {
    // A fanfare: a rising call and a held major chord.
    Sound s(22050, 1.7f);
    const float g4 = 392.0f, c5 = 523.25f, e5 = 659.25f, g5 = 783.99f, c6 = 1046.5f;
    Brass(s, 0.00f, 0.14f, g4, 0.5f);
    Brass(s, 0.14f, 0.14f, c5, 0.5f);
    Brass(s, 0.28f, 0.14f, e5, 0.5f);
    Brass(s, 0.42f, 0.30f, g5, 0.55f);
    Brass(s, 0.72f, 0.12f, e5, 0.5f);
    // The chord starts as the short e5 ends and runs 0.86 s, reaching exactly the 1.7 s end of the
    // buffer, so a longer chord needs a longer sound.
    Brass(s, 0.84f, 0.86f, c6, 0.55f);
    Brass(s, 0.84f, 0.86f, g5, 0.4f);
    Brass(s, 0.84f, 0.86f, e5, 0.4f);
    Brass(s, 0.84f, 0.86f, c5, 0.4f);
    LowPass(s, 7000);
    return s;
}

Sound Voice(int rate, float dur, uint64_t seed, const std::vector<Syllable>& syl, float size, float vibrato,
            float rough, float start = 0.01f) {
    Sound s(rate, dur);
    Rng r(seed);
    AddVoice(s, r, start, syl, size, vibrato, rough);
    return s;
}

// A wet slap under a death cry.
void Thwack(Sound& s, uint64_t seed, float amp) {
    Rng r(seed);
    AddNoise(s, r, 0, 0.09f, 1400, 350, 0.9f, amp, 0.001f, 0.025f);
    AddTone(s, 0, 0.08f, 140, 60, Wave::Sine, amp * 0.8f, 0.001f, 0.02f);
}

// The slap begins at once and the cry 0.03 s later. Both seed and seed + 1 are used up, so callers
// have to leave a gap between seeds; the table steps by ten. The rate is fixed at 16000 and the
// table has to agree.
Sound Death(float dur, uint64_t seed, const std::vector<Syllable>& syl, float rough) {
    Sound s(16000, dur);
    Thwack(s, seed, 0.7f);
    Rng r(seed + 1);
    AddVoice(s, r, 0.03f, syl, 1.35f, 0.02f, rough);
    return s;
}

Sound ShotgunBlast() {
    // A heavy boom with a long rumbling tail.
    Sound s(11025, 1.25f);
    Rng r(24);
    AddNoise(s, r, 0, 0.12f, 3500, 1200, 0.7f, 0.9f, 0.0005f, 0.025f);
    AddNoise(s, r, 0, 1.2f, 600, 90, 0.6f, 1.0f, 0.002f, 0.28f);
    AddTone(s, 0, 0.6f, 95, 32, Wave::Sine, 1.0f, 0.002f, 0.16f);
    AddNoise(s, r, 0.05f, 1.15f, 160, 60, 1.2f, 0.5f, 0.05f, 0.4f);
    return s;
}

Sound PickupLost() {
    // It hits the ground and the chance is gone: a thud and a falling "bwow-bwow".
    Sound s(11025, 0.65f);
    Rng r(25);
    AddNoise(s, r, 0, 0.12f, 500, 150, 0.8f, 0.7f, 0.001f, 0.03f);
    // The two notes are kept apart by 0.02 s and each slides down; the second starts lower, at 311
    // against 392, so the whole phrase falls.
    AddTone(s, 0.08f, 0.22f, 392, 370, Wave::Triangle, 0.6f, 0.01f, 0.15f);
    AddTone(s, 0.32f, 0.32f, 311, 277, Wave::Triangle, 0.6f, 0.01f, 0.2f);
    return s;
}

// One function for both halves of the action. The length has to outlast the last click, at 0.11 s
// when racking back and 0.47 s when going forward, against the 0.24 and 0.54 passed by the table.
Sound Pump(float dur, bool forward) {
    Sound s(11025, dur);
    Rng r(forward ? 27 : 26);
    if (!forward) {
        // The slide racked back.
        AddNoise(s, r, 0, 0.1f, 2500, 1800, 1.2f, 0.5f, 0.002f, 0.03f);
        AddClick(s, r, 0.0f, 1250, 0.9f, 0.012f);
        AddClick(s, r, 0.11f, 900, 0.8f, 0.016f);
    } else {
        // Slammed home, then the spent shell rings on the ground.
        AddClick(s, r, 0.0f, 1000, 0.9f, 0.014f);
        AddNoise(s, r, 0.0f, 0.08f, 2200, 3000, 1.2f, 0.4f, 0.002f, 0.025f);
        AddClick(s, r, 0.08f, 700, 1.0f, 0.02f);
        AddClick(s, r, 0.30f, 3100, 0.35f, 0.05f);
        AddClick(s, r, 0.41f, 3500, 0.22f, 0.04f);
        AddClick(s, r, 0.47f, 3300, 0.12f, 0.03f);
    }
    return s;
}

Sound Squelch(float dur, uint64_t seed, float thump) {
    // Wet: noise through a band that sweeps down, a body thump, a few drips.
    Sound s(11025, dur);
    Rng r(seed);
    AddNoise(s, r, 0, dur * 0.6f, 1600, 250, 1.6f, 1.0f, 0.003f, dur * 0.18f);
    AddNoise(s, r, 0.01f, dur * 0.5f, 700, 400, 3.0f, 0.6f, 0.01f, dur * 0.2f);
    AddTone(s, 0, 0.15f, 120, 45, Wave::Sine, thump, 0.002f, 0.04f);
    for (int i = 0; i < 3; ++i)
        AddTone(s, dur * (0.45f + 0.15f * (float)i), 0.06f, (float)(500 + 160 * i), (float)(1100 + 200 * i), Wave::Sine,
                0.25f, 0.003f, 0.02f);
    return s;
}

// `level`: the file's loudness, its RMS in dB below full scale. As heard, the
// sounds lie within a few dB of each other so that no event buries another:
// the big moments (a landing, the shotgun) on top, the small mechanical ones
// (reload, pumps, the crate) a little under.
struct Role {
    int file, rate;
    float level;
    std::function<Sound()> make;
};

// The game plays the splat at 70 % volume, 9 dB down; its file is louder by as much.
constexpr float kSplatVolumeDb = -9.0f;
}  // namespace

bool WriteSounds(const std::string& dir) {
    const std::vector<Role> roles = {
        {0, 22050, -17, Gunshot},
        {1, 11025, -19, CrateDrop},
        {2, 22050, -17, PickupCollected},
        {3, 11025, -19, CrateBurst},
        {4, 22050, -19, Reload},
        {5, 22050, -16, NewTopScore},
        // Landing taunts.
        {6, 22050, -15, [] {
             // "Nyah nyah nyah-nyah nyah": the playground taunt, G E A G E.
             return Voice(22050, 1.3f, 60, {{'n', 'a', 0.22f, 784, 770, 1}, {'n', 'a', 0.22f, 659, 650, 1},
                                            {'n', 'a', 0.16f, 880, 870, 1}, {'n', 'a', 0.2f, 784, 770, 1},
                                            {'n', 'a', 0.45f, 659, 620, 1}}, 1.3f, 0.01f, 0.0f);
         }},
        {7, 22050, -15, [] { return Voice(22050, 0.9f, 70, {{'h', 'i', 0.16f, 980, 900, 1}, {'h', 'i', 0.15f, 940, 860, 0.9f},
                                                    {'h', 'i', 0.15f, 900, 820, 0.85f}, {'h', 'i', 0.35f, 860, 700, 0.8f}},
                                     1.3f, 0.02f, 0.0f); }},
        {8, 16000, -15, [] { return Voice(16000, 0.75f, 80, {{'h', 'a', 0.25f, 560, 520, 1}, {'h', 'a', 0.45f, 600, 420, 1}},
                                     1.3f, 0.02f, 0.1f); }},
        {9, 16000, -15, [] { return Voice(16000, 1.0f, 90, {{'y', 'u', 0.4f, 500, 720, 1}, {'h', 'u', 0.55f, 820, 640, 1}},
                                     1.3f, 0.03f, 0.0f); }},
        {10, 16000, -15, [] {
             // A raspberry: lips buzzing at a low, wobbling pitch.
             Sound s = Voice(16000, 0.9f, 100, {{'m', 'u', 0.85f, 85, 70, 1}}, 1.6f, 0.08f, 1.0f);
             Rng r(101);
             AddNoise(s, r, 0.02f, 0.85f, 1200, 900, 0.7f, 0.35f, 0.03f, 0.5f);
             return s;
         }},
        {11, 16000, -15, [] { return Voice(16000, 1.1f, 110, {{'w', 'u', 0.45f, 420, 900, 1}, {'h', 'u', 0.6f, 950, 700, 1}},
                                      1.3f, 0.03f, 0.0f); }},
        {12, 16000, -15, [] { return Voice(16000, 1.2f, 120, {{'n', 'i', 0.2f, 720, 720, 1}, {'n', 'e', 0.22f, 560, 540, 1},
                                                     {'n', 'i', 0.2f, 720, 720, 1}, {'n', 'e', 0.5f, 560, 520, 1}},
                                      1.3f, 0.01f, 0.0f); }},
        // A parachute shot away.
        {13, 22050, -16, [] { return Voice(22050, 0.75f, 130, {{0, 'a', 0.24f, 520, 560, 1}, {'h', 'o', 0.45f, 460, 360, 1}},
                                      1.3f, 0.02f, 0.0f); }},
        {14, 16000, -16, [] { return Voice(16000, 1.4f, 140, {{0, 'a', 1.35f, 950, 300, 1}}, 1.35f, 0.05f, 0.15f); }},
        {15, 16000, -16, [] { return Voice(16000, 0.9f, 150, {{'w', 'o', 0.3f, 600, 700, 1}, {0, 'a', 0.25f, 700, 620, 1},
                                                     {'w', 'o', 0.3f, 640, 520, 1}}, 1.3f, 0.06f, 0.0f); }},
        {16, 16000, -16, [] { return Voice(16000, 0.4f, 160, {{0, 'i', 0.34f, 1100, 1400, 1}}, 1.35f, 0.02f, 0.0f); }},
        {17, 16000, -16, [] { return Voice(16000, 1.1f, 170, {{'n', 'o', 0.5f, 620, 560, 1}, {0, 'u', 0.55f, 560, 340, 1}},
                                      1.3f, 0.04f, 0.05f); }},
        // Machine-gun deaths: squeaks and screams over a wet hit.
        {18, 16000, -18, [] { return Death(0.35f, 180, {{0, 'i', 0.28f, 1400, 1800, 1}}, 0); }},
        {19, 16000, -18, [] { return Death(0.7f, 190, {{0, 'a', 0.62f, 420, 240, 1}}, 0.8f); }},
        {20, 16000, -18, [] { return Death(0.6f, 200, {{'y', 'a', 0.52f, 1000, 600, 1}}, 0.2f); }},
        {21, 16000, -18, [] { return Death(0.45f, 210, {{0, 'a', 0.15f, 720, 760, 1}, {0, 'u', 0.22f, 740, 480, 1}}, 0.1f); }},
        {22, 16000, -18, [] { return Death(0.3f, 220, {{0, 'i', 0.2f, 1300, 1100, 1}}, 0); }},
        {23, 16000, -18, [] { return Death(0.45f, 230, {{'h', 'u', 0.35f, 330, 220, 1}}, 0.6f); }},
        {24, 11025, -15, ShotgunBlast},
        {25, 11025, -18, PickupLost},
        {26, 11025, -19, [] { return Pump(0.24f, false); }},
        {27, 11025, -19, [] { return Pump(0.54f, true); }},
        // A light thump: it always lands on the blast's boom.
        {28, 11025, -17, [] { return Squelch(0.65f, 280, 0.6f); }},
        {29, 16000, -16, [] { return Voice(16000, 1.3f, 290, {{0, 'i', 0.6f, 1250, 1350, 1}, {'y', 'a', 0.65f, 1300, 500, 1}},
                                      1.35f, 0.06f, 0.3f); }},
        {30, 11025, -22 - kSplatVolumeDb, [] { return Squelch(0.5f, 300, 0.8f); }},
    };
    for (const Role& role : roles) {
        Sound s = role.make();
        char name[64];
        std::snprintf(name, sizeof name, "/sfx/sfx%03d.dat", role.file);
        if (s.rate != role.rate || !WriteWav8(dir + name, role.rate, Finish(s, role.level))) return false;
    }
    return true;
}
