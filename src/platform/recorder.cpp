/*
 * Gathers what the game reads during one pass of the loop in a single static record and turns it
 * into script lines when the pass ends. Seeds and failed steps are written at once; ticks,
 * movement, buttons and Esc wait for EndRecordedFrame, which leaves out what a replay would get
 * anyway and then clears the per-frame part. The open file marks a recording as running, so
 * StartRecording has to come first, and after FinishRecording nothing more is written.
 */
#include "platform/recorder.h"

#include <cstdio>
#include <vector>

#include "platform/platform_state.h"

namespace plat {

namespace {

struct Recorder {
    FILE* file = nullptr;
    bool headless = false;
    std::vector<uint32_t> ticks;  // this frame's reads
    int64_t moveX = 0, moveY = 0;
    uint8_t buttons = 0;          // as this frame's last reading had them
    // Outlives the frame, so a held button costs one line when it goes down and one when it is let
    // go.
    uint8_t writtenButtons = 0;   // as the recording holds them so far
    bool esc = false;
};

Recorder rec;

uint8_t ButtonBits(const MouseReading& r) {
    return uint8_t((r.buttons[0] & 0x80 ? 1 : 0) | (r.buttons[1] & 0x80 ? 2 : 0) |
                   (r.buttons[2] & 0x80 ? 4 : 0));
}

void WriteTicks(uint32_t frame) {
    size_t n = rec.ticks.size();
    if (n == 0) return;
    // The last value repeats by itself.
    while (n > 1 && rec.ticks[n - 1] == rec.ticks[n - 2]) --n;
    // With clock 1000 and step 16, reads of 1032 1032 in frame 3 shrink to one 1032, which is 1000
    // + 2 * 16, so the frame needs no line.
    if (n == 1 && rec.ticks[0] == PlainClockForFrame(frame)) return;
    std::fprintf(rec.file, "at %u ticks", frame);
    for (size_t i = 0; i < n; ++i) std::fprintf(rec.file, " %u", rec.ticks[i]);
    std::fputc('\n', rec.file);
}

}  // namespace

bool StartRecording(const char* path, bool headless) {
    rec = Recorder{};
    rec.file = std::fopen(path, "w");
    if (!rec.file) return false;
    rec.headless = headless;
    rec.ticks.reserve(64);
    std::fputs("# Lopstrike recording: replay with lopstrike --headless --script FILE\n", rec.file);
    const HeadlessState& h = Headless();
    if (headless) {
        std::fprintf(rec.file, "clock %u\nstep %u\n", h.clock, h.step);
        if (h.rgb555) std::fputs("rgb555\n", rec.file);
    }
    return true;
}

bool IsRecording() { return rec.file != nullptr; }

void RecordSeed(uint32_t seed) {
    if (rec.file) std::fprintf(rec.file, "seed %u\n", seed);
}

void RecordTickRead(uint32_t tick) {
    if (rec.file) rec.ticks.push_back(tick);
}

void RecordMouseReading(const MouseReading& reading) {
    if (!rec.file) return;
    // Several readings in one frame add up to a single move line, while the buttons are simply
    // replaced.
    rec.moveX += reading.dx;
    rec.moveY += reading.dy;
    rec.buttons = ButtonBits(reading);
}

void RecordEscape() { rec.esc = true; }

void RecordFailedStep(const char* stepName) {
    if (rec.file) std::fprintf(rec.file, "fail %s\n", stepName);
}

void EndRecordedFrame(uint32_t frame, bool dumped) {
    if (!rec.file) return;
    WriteTicks(frame);
    if (rec.moveX != 0 || rec.moveY != 0)
        std::fprintf(rec.file, "at %u move %lld %lld\n", frame, static_cast<long long>(rec.moveX),
                     static_cast<long long>(rec.moveY));
    if (rec.buttons != rec.writtenButtons) {
        char b[4] = {0};
        int n = 0;
        if (rec.buttons & 1) b[n++] = 'L';
        if (rec.buttons & 2) b[n++] = 'R';
        if (rec.buttons & 4) b[n++] = 'M';
        std::fprintf(rec.file, "at %u buttons %s\n", frame, n ? b : "-");
        rec.writtenButtons = rec.buttons;
    }
    if (rec.esc) std::fprintf(rec.file, "at %u esc\n", frame);
    if (dumped) std::fprintf(rec.file, "at %u dump\n", frame);
    rec.ticks.clear();
    rec.moveX = rec.moveY = 0;
    rec.esc = false;
    // A live game may be killed; what it has played so far stays replayable.
    if (!rec.headless) std::fflush(rec.file);
}

void FinishRecording(uint32_t frames) {
    if (!rec.file) return;
    std::fprintf(rec.file, "frames %u\n", frames);
    std::fclose(rec.file);
    // The null file makes a second call return early instead of closing the file twice.
    rec.file = nullptr;
}

}  // namespace plat
