#include "synth.h"

#include <algorithm>
#include <cmath>

namespace {

// Each part is rendered alone and scaled to its peak, so mixes are set by `amp`.
void MixIn(Sound& snd, int first, std::vector<float>& part, float amp) {
    float peak = 0;
    for (float v : part) peak = std::max(peak, std::fabs(v));
    if (peak <= 0) return;
    for (size_t i = 0; i < part.size(); ++i) {
        size_t j = (size_t)first + i;
        if (j < snd.s.size()) snd.s[j] += part[i] * amp / peak;
    }
}

// Linear attack, then exponential decay counted from the attack's end, times a linear fade over
// the last 10 ms, or the last fifth when dur is under 50 ms, so that a part ends without a click.
// A decay of 0 holds the level.
float Envelope(float t, float dur, float attack, float decay) {
    float e = attack > 0 && t < attack ? t / attack : 1.0f;
    if (decay > 0) e *= std::exp(-std::max(0.0f, t - attack) / decay);
    float tail = std::min(0.01f, dur * 0.2f);
    if (t > dur - tail) e *= std::max(0.0f, (dur - t) / tail);
    return e;
}

// Second-order band-pass with a gain of 1 at f. Set changes only the coefficients and leaves the
// history in x1 to y2, so the frequency can move while it runs.
struct BandPass {
    float b0 = 0, b2 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    void Set(float rate, float f, float q) {
        f = std::min(f, rate * 0.45f);
        float w = 2 * kPi * f / rate, alpha = std::sin(w) / (2 * q), a0 = 1 + alpha;
        b0 = alpha / a0;
        b2 = -alpha / a0;
        a1 = -2 * std::cos(w) / a0;
        a2 = (1 - alpha) / a0;
    }
    float Run(float x) {
        float y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

struct Vowel {
    float f[3], b[3];
};
// Formant centres and bandwidths in Hz. AddVoice asks for 'n', which has no case of its own, to
// get the default.
Vowel VowelOf(char v) {
    switch (v) {
        case 'a': return {{820, 1250, 2600}, {110, 120, 200}};
        case 'e': return {{520, 1850, 2600}, {90, 120, 200}};
        case 'i': return {{310, 2350, 3100}, {70, 120, 200}};
        case 'o': return {{520, 880, 2500}, {90, 110, 200}};
        case 'u': return {{340, 760, 2350}, {70, 100, 200}};
        default: return {{250, 1100, 2300}, {80, 200, 250}};  // the nasal murmur
    }
}
}  // namespace

void AddTone(Sound& snd, float start, float dur, float f0, float f1, Wave wave, float amp, float attack, float decay) {
    int n = snd.At(dur);
    std::vector<float> part((size_t)n);
    double phase = 0;
    float nyq = (float)snd.rate * 0.45f;
    for (int i = 0; i < n; ++i) {
        float t = snd.T(i);
        float f = f0 * std::pow(f1 / f0, t / dur);
        // Wrapped, so the partials' arguments stay small enough for float precision.
        phase = std::fmod(phase + 2 * kPi * f / (float)snd.rate, 2 * kPi);
        float v = 0;
        if (wave == Wave::Sine) {
            v = std::sin((float)phase);
        } else {
            // Band-limited by summing the partials below the Nyquist limit.
            for (int h = 1; (float)h * f < nyq; ++h) {
                float hp = (float)(phase * h);
                if (wave == Wave::Saw) v += std::sin(hp) / (float)h;
                if (wave == Wave::Square && (h & 1)) v += std::sin(hp) / (float)h;
                if (wave == Wave::Triangle && (h & 1)) v += ((h & 3) == 1 ? 1 : -1) * std::sin(hp) / (float)(h * h);
            }
        }
        part[(size_t)i] = v * Envelope(t, dur, attack, decay);
    }
    MixIn(snd, snd.At(start), part, amp);
}

void AddNoise(Sound& snd, Rng& rng, float start, float dur, float c0, float c1, float q, float amp, float attack,
              float decay) {
    int n = snd.At(dur);
    std::vector<float> part((size_t)n);
    BandPass bp;
    for (int i = 0; i < n; ++i) {
        float t = snd.T(i);
        if (i % 16 == 0) bp.Set((float)snd.rate, c0 * std::pow(c1 / c0, t / dur), q);
        part[(size_t)i] = bp.Run(rng.Range(-1, 1)) * Envelope(t, dur, attack, decay);
    }
    MixIn(snd, snd.At(start), part, amp);
}

void AddClick(Sound& snd, Rng& rng, float start, float freq, float amp, float decay) {
    float dur = decay * 6;
    int n = snd.At(dur);
    std::vector<float> part((size_t)n);
    const float ratio[3] = {1.0f, 2.76f, 5.4f}, weight[3] = {1.0f, 0.6f, 0.35f};
    for (int i = 0; i < n; ++i) {
        float t = snd.T(i), v = 0;
        for (int k = 0; k < 3; ++k)
            if (freq * ratio[k] < (float)snd.rate * 0.45f)
                v += weight[k] * std::sin(2 * kPi * freq * ratio[k] * t) * std::exp(-t / (decay / (float)(1 + k)));
        if (t < 0.004f) v += rng.Range(-1, 1) * (1 - t / 0.004f);
        part[(size_t)i] = v * Envelope(t, dur, 0.0005f, 0);
    }
    MixIn(snd, snd.At(start), part, amp);
}

void AddVoice(Sound& snd, Rng& rng, float start, const std::vector<Syllable>& syl, float size, float vibrato,
              float rough) {
    float total = 0;
    for (auto& s : syl) total += s.dur;
    int n = snd.At(total);
    std::vector<float> part((size_t)n);
    double phase = 0;
    float jitter = 0;
    BandPass hiss;
    hiss.Set((float)snd.rate, 3000, 0.8f);
    int idx = 0;
    float segStart = 0;
    for (int i = 0; i < n; ++i) {
        float t = snd.T(i);
        while (idx + 1 < (int)syl.size() && t >= segStart + syl[(size_t)idx].dur) segStart += syl[(size_t)(idx++)].dur;
        const Syllable& s = syl[(size_t)idx];
        float u = std::min(1.0f, (t - segStart) / s.dur), local = t - segStart;
        jitter = jitter * 0.995f + rng.Range(-1, 1) * 0.0008f;
        float f0 = s.f0 * std::pow(s.f1 / s.f0, u) * (1 + vibrato * std::sin(2 * kPi * 5.5f * t) + jitter * (1 + 4 * rough));
        phase = std::fmod(phase + 2 * kPi * f0 / (float)snd.rate, 2 * kPi);
        // Formants: glide in from the onset's shape.
        Vowel v = VowelOf(s.vowel), from = v;
        float glide = 0, voiceGain = 1, noise = 0;
        switch (s.onset) {
            case 'y': from = VowelOf('i'); glide = 0.07f; break;
            case 'w': from = VowelOf('u'); glide = 0.08f; break;
            case 'n': case 'm': from = VowelOf('n'); glide = 0.05f;
                if (local < 0.04f) voiceGain = 0.45f;
                break;
            case 'h': if (local < 0.05f) { voiceGain = local / 0.05f; noise = 0.5f * (1 - local / 0.05f); } break;
            case 's': if (local < 0.09f) { voiceGain = 0; noise = 1; } break;
            case 'k': if (local < 0.02f) { voiceGain = 0; noise = 1.2f; } break;
            default: break;
        }
        if (idx > 0 && s.onset == 0) {
            from = VowelOf(syl[(size_t)(idx - 1)].vowel);
            glide = 0.05f;
        }
        float g = glide > 0 ? std::min(1.0f, local / glide) : 1.0f;
        float F[3], B[3];
        for (int k = 0; k < 3; ++k) {
            F[k] = (from.f[k] + (v.f[k] - from.f[k]) * g) * size;
            B[k] = (from.b[k] + (v.b[k] - from.b[k]) * g) * size;
        }
        float val = 0, power = 0;
        for (int h = 1; (float)h * f0 < (float)snd.rate * 0.45f && h < 60; ++h) {
            float f = (float)h * f0, a = 0.02f;
            const float w[3] = {1.0f, 0.75f, 0.35f};
            for (int k = 0; k < 3; ++k) {
                float x = (f - F[k]) / (B[k] * 0.5f);
                a += w[k] / (1 + x * x);
            }
            val += a / (float)h * std::sin((float)(phase * h));
            power += a * a / (float)(h * h);
        }
        // Even loudness whether or not the harmonics fall on the formants (high squeaks rarely do).
        val /= std::sqrt(power) + 1e-6f;
        float env = s.amp;
        float att = s.onset == 's' ? 0.09f : 0.015f;
        if (local < att && s.onset != 'h' && s.onset != 's' && s.onset != 'k') env *= local / att;
        if (local > s.dur - 0.03f && idx + 1 < (int)syl.size()) env *= std::max(0.3f, (s.dur - local) / 0.03f);
        if (t > total - 0.06f) env *= std::max(0.0f, (total - t) / 0.06f);
        float rm = 1 + rough * 0.6f * std::sin(2 * kPi * 33 * t);
        part[(size_t)i] = env * (val * voiceGain * rm + noise * 0.4f * hiss.Run(rng.Range(-1, 1)));
    }
    MixIn(snd, snd.At(start), part, 1.0f);
}

void LowPass(Sound& snd, float cutoff) {
    float a = 1 - std::exp(-2 * kPi * cutoff / (float)snd.rate), y = 0;
    for (float& v : snd.s) v = y += a * (v - y);
}

void HighPass(Sound& snd, float cutoff) {
    float a = 1 - std::exp(-2 * kPi * cutoff / (float)snd.rate), y = 0;
    for (float& v : snd.s) {
        y += a * (v - y);
        v -= y;
    }
}

float Rms(const std::vector<float>& s) {
    double sum = 0;
    for (float v : s) sum += (double)v * v;
    return s.empty() ? 0.0f : (float)std::sqrt(sum / (double)s.size());
}

namespace {
// A look-ahead peak limiter: the gain never lets a sample pass `ceiling`,
// closes over 1.5 ms before a peak and opens again over about 40 ms, so the
// body of a sound is lifted without clicks.
std::vector<float> Limit(const std::vector<float>& s, int rate, float ceiling) {
    const int n = (int)s.size(), reach = std::max(1, rate * 15 / 10000);
    std::vector<float> need((size_t)n), low((size_t)n), out((size_t)n);
    for (int i = 0; i < n; ++i)
        need[(size_t)i] = std::fabs(s[(size_t)i]) > ceiling ? ceiling / std::fabs(s[(size_t)i]) : 1.0f;
    // A sample's gain is the mean of the window minima around it, each at most
    // what that sample needs, so no sample passes the ceiling; opening slowly
    // only lowers the gain further.
    for (int i = 0; i < n; ++i) {
        float m = 1;
        for (int j = std::max(0, i - reach); j <= std::min(n - 1, i + reach); ++j) m = std::min(m, need[(size_t)j]);
        low[(size_t)i] = m;
    }
    const float open = 1 - std::exp(-1.0f / (0.04f * (float)rate));
    float g = 1;
    for (int i = 0; i < n; ++i) {
        double sum = 0;
        for (int j = i - reach; j <= i + reach; ++j) sum += low[(size_t)(std::clamp(j, 0, n - 1))];
        float target = (float)(sum / (2 * reach + 1));
        g = target <= g ? target : g + open * (target - g);
        out[(size_t)i] = s[(size_t)i] * g;
    }
    return out;
}
}  // namespace

std::vector<uint8_t> Finish(const Sound& snd, float rmsDb, float ceiling) {
    std::vector<float> s = snd.s;
    int fadeIn = std::min((int)s.size() / 4, snd.At(0.003f)), fadeOut = std::min((int)s.size() / 4, snd.At(0.015f));
    for (int i = 0; i < fadeIn; ++i) s[(size_t)i] *= (float)i / (float)fadeIn;
    for (int i = 0; i < fadeOut; ++i) s[s.size() - 1 - (size_t)i] *= (float)i / (float)fadeOut;
    const float target = std::pow(10.0f, rmsDb / 20);
    std::vector<float> out = s;
    float scale = Rms(s) > 0 ? target / Rms(s) : 0;
    // Limiting takes some loudness away, so the scale is raised until the limited sound meets its level.
    for (int round = 0; round < 12 && scale > 0; ++round) {
        for (size_t i = 0; i < s.size(); ++i) out[i] = s[i] * scale;
        out = Limit(out, snd.rate, ceiling);
        float got = Rms(out);
        if (got <= 0 || std::fabs(got / target - 1) < 0.002f) break;
        scale *= target / got;
    }
    std::vector<uint8_t> bytes(out.size());
    for (size_t i = 0; i < out.size(); ++i)
        bytes[i] = (uint8_t)std::clamp((int)std::lround(128 + out[i] * 127), 1, 255);
    return bytes;
}
