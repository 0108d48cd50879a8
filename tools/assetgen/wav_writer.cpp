// RIFF WAVE files: 8-bit unsigned mono PCM.
#include <cstdio>

#include "synth.h"

bool WriteWav8(const std::string& path, int rate, const std::vector<uint8_t>& samples) {
    std::vector<uint8_t> b;
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back((uint8_t)(v >> (8 * i)));
    };
    auto put16 = [&](uint32_t v) {
        b.push_back((uint8_t)v);
        b.push_back((uint8_t)(v >> 8));
    };
    auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
    uint32_t n = (uint32_t)samples.size();
    tag("RIFF");
    put32(4 + 8 + 16 + 8 + n + (n & 1));
    tag("WAVE");
    tag("fmt ");
    put32(16);
    put16(1);  // PCM
    put16(1);  // mono
    put32((uint32_t)rate);
    put32((uint32_t)rate);  // bytes per second
    put16(1);               // block align
    put16(8);               // bits per sample
    tag("data");
    put32(n);
    b.insert(b.end(), samples.begin(), samples.end());
    if (n & 1) b.push_back(128);  // chunks are padded to an even length
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    return std::fclose(f) == 0 && ok;
}
