// A small synthesiser for the game's sound effects and voices.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "raster.h"

struct Sound {
    int rate;
    std::vector<float> s;
    Sound(int r, float seconds) : rate(r), s((size_t)(seconds * (float)r), 0.0f) {}
    int N() const { return (int)s.size(); }
    float T(int i) const { return (float)i / (float)rate; }
    int At(float seconds) const { return (int)(seconds * (float)rate); }
};

// A decaying tone whose pitch glides exponentially from f0 to f1.
enum class Wave { Sine, Square, Saw, Triangle };
void AddTone(Sound& snd, float start, float dur, float f0, float f1, Wave wave, float amp, float attack, float decay);
// Noise through a band-pass whose centre glides from c0 to c1 (Hz), with an exponential decay.
void AddNoise(Sound& snd, Rng& rng, float start, float dur, float c0, float c1, float q, float amp, float attack,
              float decay);
// A struck metal or wooden part: a few decaying partials.
void AddClick(Sound& snd, Rng& rng, float start, float freq, float amp, float decay);

// A cartoon voice: syllables with an onset consonant, a vowel and a pitch glide.
struct Syllable {
    char onset;  // 0 none, 'h' breath, 'n' nasal, 'y', 'w' glides, 'k' click, 's' hiss, 'm'
    char vowel;  // 'a', 'e', 'i', 'o', 'u'
    float dur, f0, f1, amp;
};
// `size` scales the formants (1.3 sounds small); `rough` adds growl.
void AddVoice(Sound& snd, Rng& rng, float start, const std::vector<Syllable>& syl, float size, float vibrato,
              float rough);

void LowPass(Sound& snd, float cutoff);
void HighPass(Sound& snd, float cutoff);
// Fades the ends, brings the whole sound to `rmsDb` (its RMS in dB below full
// scale), limiting the peaks that would pass `ceiling`, and quantises to 8-bit
// unsigned. Loudness, not peak, is what the sounds are matched by.
std::vector<uint8_t> Finish(const Sound& snd, float rmsDb, float ceiling = 0.94f);
// RMS of the samples, relative to full scale (1.0).
float Rms(const std::vector<float>& s);

bool WriteWav8(const std::string& path, int rate, const std::vector<uint8_t>& samples);
