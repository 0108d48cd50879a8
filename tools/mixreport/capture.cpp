#include "capture.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {
// Start-up and the end of a replay are silent; a sample this small counts as
// silence, so the RMS is that of what was heard.
constexpr int kSilence = 8;
}  // namespace

bool ReadCapture(const std::string& path, std::vector<int16_t>* samples, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot read " + path;
        return false;
    }
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty() || bytes.size() % 4 != 0) {
        *error = path + " is not a capture of whole 16-bit stereo frames (" + std::to_string(bytes.size()) +
                 " bytes)";
        return false;
    }
    // The disk driver writes the mixer's samples as they are, in native order.
    samples->resize(bytes.size() / 2);
    std::memcpy(samples->data(), bytes.data(), bytes.size());
    return true;
}

CaptureFigures MeasureCapture(const std::vector<int16_t>& samples) {
    CaptureFigures f;
    const size_t frames = samples.size() / 2;
    f.seconds = double(frames) / kCaptureRate;
    size_t first = frames, last = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        int32_t v = samples[i];
        if (v == 32767 || v == -32768) ++f.clipped;
        int32_t level = std::abs(v);
        if (level > f.peak) f.peak = level;
        if (level > kSilence) {
            if (i / 2 < first) first = i / 2;
            last = i / 2;
        }
    }
    if (first > last) return f;
    double sum = 0;
    for (size_t i = 2 * first; i < 2 * (last + 1); ++i) sum += double(samples[i]) * samples[i];
    f.heardSeconds = double(last + 1 - first) / kCaptureRate;
    f.rms = std::sqrt(sum / double(2 * (last + 1 - first))) / 32768.0;
    return f;
}

double Decibels(double ratio) { return ratio > 0 ? 20 * std::log10(ratio) : -999; }
