// Small sound and song files made by the audio tests themselves.
#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "audio/music_player.h"
#include "audio/sound_bank.h"
#include "platform/clock.h"
#include "session/headless.h"
#include "session/session.h"
#include "headless_run.h"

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

inline std::string Be32(uint32_t v) {
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// A Standard MIDI File from its header fields and its chunks' bodies.
inline std::string SmfHeader(uint16_t format, uint16_t tracks, uint16_t division = 480) {
    return std::string("MThd", 4) + Be32(6) +
           std::string{char(format >> 8), char(format), char(tracks >> 8), char(tracks),
                       char(division >> 8), char(division)};
}
inline std::string Track(const std::string& events) { return "MTrk" + Be32(uint32_t(events.size())) + events; }
inline const std::string kEndOfTrack("\x00\xFF\x2F\x00", 4);  // with its delta time

// Songs no synthesizer could play, each damaged in one way.
// A track `pairs` notes long that says it is 100 bytes longer and never ends.
inline std::string TruncatedSong(int pairs) {
    std::string t;
    for (int i = 0; i < pairs; ++i) t += std::string("\x00\x90\x3C\x64\x78\x80\x3C\x00", 8);
    return SmfHeader(0, 1) + "MTrk" + Be32(uint32_t(t.size() + 100)) + t;
}
// A delta time whose bytes all say "more follows", to the end of the track.
inline std::string EndlessNumberSong() {
    return SmfHeader(0, 1) + Track(std::string("\x00\x90\x3C\x64", 4) + std::string(4000, '\x80'));
}
// A system-exclusive message longer than its track, with no closing F7.
inline std::string UnterminatedSysexSong() {
    return SmfHeader(0, 1) + Track(std::string("\x00\x90\x3C\x64\x00\xF0", 6) + Vlq(5000) + std::string(300, '\x11'));
}

// Sets an environment variable for as long as it lives, then puts back what
// was there.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        setenv(name, value, 1);
    }
    ~ScopedEnvironment() {
        if (had_) setenv(name_.c_str(), old_.c_str(), 1);
        else unsetenv(name_.c_str());
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string name_, old_;
    bool had_ = false;
};

// Runs `read` on a thread and gives its result, or sets `blocked` if it has
// not returned after five seconds: then a writer opens and closes the named
// pipe at `fifo`, which lets a read that waits on it return.
inline int32_t ReadOfPipe(const std::string& fifo, const std::function<int32_t()>& read, bool* blocked) {
    std::atomic<bool> done{false};
    int32_t result = 0;
    std::thread reader([&] {
        result = read();
        done = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    *blocked = !done;
    while (!done) {
        const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) close(writer);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    reader.join();
    return result;
}

// Closes whatever sound device and synthesizer an earlier test left open and
// puts the bank and the player back as the program starts them, so that the
// next InitSoundBank opens a device for the platform as it is now.
inline void RestartAudio() {
    ShutdownSoundBank();
    ShutdownMusic();
    soundInitPending = 1;
    currentSong = -1;
}

// The game's platform in headless mode, its clock held at `tick`.
inline void StartHeadless(const char* failStep = nullptr, uint32_t tick = 1000) {
    session::LaunchOptions options;
    options.headless = true;
    options.failStep = failStep;
    const char* why = nullptr;
    session::StartSession(options, &why);
    session::OverrideVirtualTick(tick);
}

}  // namespace audiotest
