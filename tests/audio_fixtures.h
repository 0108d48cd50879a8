// Small sound and song files made by the audio tests themselves.
#pragma once
#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/platform.h"

namespace audiotest {

inline std::string Le32(uint32_t v) {
    return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}
inline std::string Le16(uint16_t v) { return std::string{char(v), char(v >> 8)}; }

// One RIFF chunk, padded to an even length.
inline std::string Chunk(const std::string& id, const std::string& body) {
    std::string c = id + Le32(uint32_t(body.size())) + body;
    if (body.size() & 1) c += '\0';
    return c;
}

inline std::string FormatBody(uint16_t tag, uint32_t rate, bool withExtraSize) {
    std::string b = Le16(tag) + Le16(1) + Le32(rate) + Le32(rate) + Le16(1) + Le16(8);
    if (withExtraSize) b += Le16(0);
    return b;
}

inline std::string Riff(const std::string& inner) { return Chunk("RIFF", "WAVE" + inner); }

// A well-formed 8-bit mono file of `count` samples counting up from 0.
inline std::string Samples(size_t count) {
    std::string s(count, '\0');
    for (size_t i = 0; i < count; ++i) s[i] = char(i & 0xFF);
    return s;
}
inline std::string Wave(size_t count, uint32_t rate = 11025, bool fmt18 = false) {
    return Riff(Chunk("fmt ", FormatBody(1, rate, fmt18)) + Chunk("data", Samples(count)));
}

inline std::string Vlq(uint32_t v) {
    std::string out(1, char(v & 0x7F));
    while (v >>= 7) out.insert(out.begin(), char(0x80 | (v & 0x7F)));
    return out;
}

// A format-0 Standard MIDI File: one note held for `ticks` (480 a beat) on a
// General MIDI instrument (0 piano, 19 church organ, which does not fade).
inline std::string Midi(uint32_t ticks = 480, uint8_t program = 0) {
    std::string track = std::string{'\0', '\xC0', char(program)} +
                        std::string("\x00\x90\x3C\x64", 4) + Vlq(ticks) +
                        std::string("\x80\x3C\x00\x00\xFF\x2F\x00", 7);
    return std::string("MThd", 4) + std::string("\0\0\0\x06\0\0\0\x01\x01\xE0", 10) + "MTrk" +
           std::string{char(track.size() >> 24), char(track.size() >> 16), char(track.size() >> 8),
                       char(track.size())} +
           track;
}

// The game's platform in headless mode, its clock held at `tick`.
inline void StartHeadless(const char* failStep = nullptr, uint32_t tick = 1000) {
    plat::LaunchOptions options;
    options.headless = true;
    options.failStep = failStep;
    const char* why = nullptr;
    plat::StartPlatform(options, &why);
    plat::OverrideVirtualTick(tick);
}

}  // namespace audiotest
