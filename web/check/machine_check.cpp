// The machine check: a small program, not the game, that drives every part
// of the browser's machine so that the web test can look at each from the
// page. It shows a test pattern, counts its frames, the mouse and Esc, and
// offers the calls below to the test; Esc ends it as Esc ends the game.
#include <emscripten.h>

#include <cstdint>
#include <cstdio>
#include <new>
#include <string>
#include <system_error>
#include <filesystem>
#include <vector>

#include "particle_trace.h"
#include "platform/web/machine.h"

namespace {

constexpr int32_t kWidth = 640, kHeight = 480;
constexpr int32_t kPitchPixels = 648;  // wider than the picture, as a surface's rows may be
constexpr const char* kScoreFile = "hiscore.dat";

std::vector<uint16_t> backBuffer(size_t(kPitchPixels) * kHeight, 0xFFFF);

struct Totals {
    int32_t passes = 0;
    uint32_t firstTick = 0, lastTick = 0;
    uint32_t shortestGap = UINT32_MAX;  // between the starts of two passes, ms
    int64_t dx = 0, dy = 0;
    int32_t buttons = 0;      // every button seen in any reading
    int32_t lastButtons = 0;  // the last reading's
    int32_t escapes = 0;
    bool ended = false;
} totals;

std::string reply;

// Every 5-6-5 value, several times over: pixel n holds n * 40503 mod 2^16.
void DrawPattern() {
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            backBuffer[size_t(y) * kPitchPixels + size_t(x)] = uint16_t(uint32_t(y * kWidth + x) * 40503u);
}

void Pass(void*) {
    const uint32_t now = web_clock_ms();
    if (totals.passes > 0 && now - totals.lastTick < totals.shortestGap)
        totals.shortestGap = now - totals.lastTick;
    if (totals.passes == 0) totals.firstTick = now;
    totals.lastTick = now;
    ++totals.passes;
    int32_t dx = 0, dy = 0;
    totals.lastButtons = web_mouse_read(&dx, &dy);
    totals.buttons |= totals.lastButtons;
    totals.dx += dx;
    totals.dy += dy;
    web_display_present(backBuffer.data(), kPitchPixels * 2);
    if (web_escape_read()) {
        ++totals.escapes;
        totals.ended = true;
        web_frames_stop();
        web_program_ended(0);
    }
}

long FileSize(const char* path) {
    FILE* f = std::fopen(path, "rb");
    if (!f) return -1;
    std::fseek(f, 0, SEEK_END);
    long size = std::ftell(f);
    std::fclose(f);
    return size;
}

std::vector<uint8_t> ReadFile(const char* path) {
    const long size = FileSize(path);
    std::vector<uint8_t> bytes(static_cast<size_t>(size > 0 ? size : 0));
    if (FILE* f = std::fopen(path, "rb")) {
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
        std::fclose(f);
    }
    return bytes;
}

}  // namespace

extern "C" {

// The program's state as one line of JSON.
EMSCRIPTEN_KEEPALIVE const char* check_state() {
    char line[512];
    std::snprintf(line, sizeof line,
                  "{\"passes\":%d,\"firstTick\":%u,\"lastTick\":%u,\"shortestGap\":%u,"
                  "\"dx\":%lld,\"dy\":%lld,\"buttons\":%d,\"lastButtons\":%d,\"escapes\":%d,"
                  "\"ended\":%s,\"locked\":%d,\"audio\":%d,\"synth\":%d,\"songLevel\":%d,"
                  "\"soundFile\":%ld,\"songFile\":%ld}",
                  totals.passes, totals.firstTick, totals.lastTick, totals.shortestGap,
                  static_cast<long long>(totals.dx), static_cast<long long>(totals.dy),
                  totals.buttons, totals.lastButtons, totals.escapes,
                  totals.ended ? "true" : "false", web_mouse_locked(), web_audio_running(),
                  web_synth_ready(), web_song_level(), FileSize("sfx/sfx000.dat"),
                  FileSize("music/mc000.dat"));
    reply = line;
    return reply.c_str();
}

// A square wave of `count` samples in `slot`, at `rate` and `attenuation`,
// started at once; gives the status right after the start.
EMSCRIPTEN_KEEPALIVE int32_t check_sound_play(int32_t slot, int32_t count, int32_t rate,
                                              int32_t attenuation) {
    std::vector<uint8_t> samples(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) samples[size_t(i)] = (i / 20) % 2 ? 200 : 56;
    if (!web_sound_create(slot, samples.data(), count, count)) return -2;
    if (rate > 0 && !web_sound_set_rate(slot, rate)) return -3;
    if (!web_sound_set_volume(slot, attenuation)) return -4;
    web_sound_play(slot);
    return web_sound_status(slot);
}

EMSCRIPTEN_KEEPALIVE int32_t check_sound_restart(int32_t slot) {
    web_sound_play(slot);
    return web_sound_status(slot);
}

EMSCRIPTEN_KEEPALIVE int32_t check_sound_status(int32_t slot) { return web_sound_status(slot); }

EMSCRIPTEN_KEEPALIVE void check_sound_stop(int32_t slot) { web_sound_stop(slot); }

// One of the game's songs from the shipped data, for the synthesizer's player.
EMSCRIPTEN_KEEPALIVE int32_t check_song_file(const char* path, int32_t plays) {
    std::vector<uint8_t> bytes = ReadFile(path);
    if (bytes.empty()) return 0;
    web_song_play_file(bytes.data(), int32_t(bytes.size()), plays);
    return 1;
}

// A chord of three notes held for 400 ms, as timed messages.
EMSCRIPTEN_KEEPALIVE void check_song_events(int32_t plays) {
    const uint32_t messages[] = {0x0000C0, 0x643C90, 0x644090, 0x644390,
                                 0x003C80, 0x004080, 0x004380};
    const double times[] = {0, 0, 0, 0, 400, 400, 400};
    web_song_play_events(messages, times, 7, 600, plays);
}

EMSCRIPTEN_KEEPALIVE void check_song_stop() { web_song_stop(); }

// The high score written as the game writes it: beside the file, then
// renamed over it; then kept in the browser's storage.
EMSCRIPTEN_KEEPALIVE int32_t check_score_save(int32_t score) {
    FILE* f = std::fopen("hiscore.dat.new", "wb");
    if (!f) return 0;
    const uint32_t value = uint32_t(score);
    const unsigned char bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                                    uint8_t(value >> 24)};
    std::fwrite(bytes, 1, sizeof bytes, f);
    std::fclose(f);
    std::error_code error;
    std::filesystem::rename("hiscore.dat.new", kScoreFile, error);
    if (error) return 0;
    return web_file_keep(kScoreFile);
}

// The high score as the game reads it, -1 when there is no file.
EMSCRIPTEN_KEEPALIVE int32_t check_score_load() {
    FILE* f = std::fopen(kScoreFile, "rb");
    if (!f) return -1;
    unsigned char bytes[4] = {0, 0, 0, 0};
    size_t got = std::fread(bytes, 1, sizeof bytes, f);
    std::fclose(f);
    uint32_t value = 0;
    for (size_t i = 0; i < got; ++i) value |= uint32_t(bytes[i]) << (8 * i);
    return int32_t(value);
}

// An allocation too large for the program's memory, refused as the game's
// sound loader expects: by std::bad_alloc, caught. Gives -1 when caught.
EMSCRIPTEN_KEEPALIVE int32_t check_big_allocation(uint32_t bytes) {
    std::vector<uint8_t> block;
    try {
        block.assign(size_t(bytes), 128);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return int32_t(block.size() / (1 << 20));
}

EMSCRIPTEN_KEEPALIVE const char* check_particle_trace() {
    reply = ParticleTrace();
    return reply.c_str();
}

EMSCRIPTEN_KEEPALIVE void check_message_box(const char* text) {
    web_message_box("Error Message", text);
}

}  // extern "C"

int main() {
    web_display_open(kWidth, kHeight);
    DrawPattern();
    web_file_restore(kScoreFile);
    web_frames_start(Pass, nullptr);
    return 0;
}
