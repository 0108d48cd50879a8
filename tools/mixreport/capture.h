// Captures of the game's output (SDL's disk audio driver: 16-bit signed
// stereo, native byte order) and the figures the mix report gives for them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int kCaptureRate = 22050;  // the mixer's output rate

struct CaptureFigures {
    double seconds = 0;        // the whole capture
    double heardSeconds = 0;   // from the first to the last sample above silence
    int64_t clipped = 0;       // samples at either end of the 16-bit range
    int32_t peak = 0;          // largest magnitude, 0 to 32768
    double rms = 0;            // over the heard span, 1.0 = full scale
};

// Reads a whole capture; false with a reason when it is missing, empty or not
// whole stereo frames.
bool ReadCapture(const std::string& path, std::vector<int16_t>* samples, std::string* error);
CaptureFigures MeasureCapture(const std::vector<int16_t>& samples);

// A level in dB relative to full scale; -inf for silence shows as -999.
double Decibels(double ratio);
