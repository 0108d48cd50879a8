/*
 * Keeps the one HeadlessState of the run, answers from it which script entry and clock value
 * belong to a frame, and writes the dumps and screenshots. Dump and screenshot failures are each
 * reported once and remembered. FinishHeadlessRun writes the last dump, closes the file and ends
 * the recording, after which HeadlessOutputFailed gives the verdict on all the output.
 */
#include "session/headless.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/display.h"
#include "session/recorder.h"
#include "session/session_state.h"

namespace session {

namespace {

HeadlessState state;
DumpWriter dumpWriter = nullptr;
FILE* dumpFile = nullptr;  // null: standard output
// The pointer is kept, not the text, so the caller's string must last until the run is finished.
const char* dumpPath = nullptr;
bool dumpFailed = false;
bool shotFailed = false;

}  // namespace

HeadlessState& Headless() { return state; }

bool ScriptWantsRgb555() { return state.rgb555; }
bool ScriptWantsAutoplay() { return state.autoplay; }

// The binary search needs the events in ascending frame order. The pointer leads into that list
// and holds only while the list is unchanged.
const ScriptFrame* ScriptFrameFor(uint32_t frame) {
    auto it = std::lower_bound(state.events.begin(), state.events.end(), frame,
                               [](const ScriptFrame& f, uint32_t n) { return f.frame < n; });
    return it != state.events.end() && it->frame == frame ? &*it : nullptr;
}

uint32_t PlainClockForFrame(uint32_t frame) {
    // Frame 1 gets the starting clock itself: with clock 1000 and step 16, frame 3 gets 1000 + 2 *
    // 16 = 1032.
    return state.clock + (frame - 1u) * state.step;  // wraps modulo 2^32
}

uint32_t ScriptClockForFrame(uint32_t frame) {
    // This tick wins over the script's, and the script's over the plain clock; a firstTickFrame of
    // 0 matches no frame.
    if (frame != 0 && frame == state.firstTickFrame) return state.firstTick;
    if (IsScripted())
        if (const ScriptFrame* f = ScriptFrameFor(frame); f && !f->ticks.empty()) return f->ticks[0];
    return PlainClockForFrame(frame);
}

void OverrideVirtualTick(uint32_t tick) {
    state.overrideTick = true;
    state.overrideValue = tick;
}

void SetDumpWriter(DumpWriter writer) { dumpWriter = writer; }

bool OpenDumpOutput(const char* path, char* why, size_t whySize) {
    if (dumpFile && dumpFile != stdout) std::fclose(dumpFile);
    dumpFile = nullptr;
    dumpPath = path;
    if (!path) return true;
    dumpFile = std::fopen(path, "w");
    if (!dumpFile) {
        std::snprintf(why, whySize, "%s", std::strerror(errno));
        return false;
    }
    return true;
}

FILE* DumpOutput() { return dumpFile ? dumpFile : stdout; }

namespace {

// A dump that cannot be written is said once; later dumps are not tried.
bool DumpWritten(FILE* out) {
    // The flush brings out errors still hidden in the buffer, and ferror catches those from the
    // writer's earlier output.
    if (std::fflush(out) == 0 && !std::ferror(out)) return true;
    const int why = errno;
    std::fprintf(stderr, "lopstrike: cannot write the dump %s: %s\n", dumpPath ? dumpPath : "to standard output",
                 std::strerror(why));
    dumpFailed = true;
    return false;
}

}  // namespace

void WriteDumpLine() {
    if (!dumpWriter || dumpFailed) return;
    FILE* out = DumpOutput();
    dumpWriter(out, state.frame);
    DumpWritten(out);
}

void TakeScreenshot(const std::string& path) {
    plat::Surface* back = plat::CurrentBackBuffer();
    errno = 0;
    // The write comes before the shotFailed test, so later screenshots are still tried and only
    // their messages are held back. Having no back buffer is not a failure.
    if (!back || plat::WriteSurfaceBmp(back, path.c_str()) || shotFailed) return;
    const int why = errno;
    std::fprintf(stderr, "lopstrike: cannot write the screenshot %s after frame %u%s%s\n", path.c_str(), state.frame,
                 why ? ": " : "", why ? std::strerror(why) : "");
    shotFailed = true;
}

void FinishHeadlessRun() {
    if (dumpWriter && !dumpFailed) {
        FILE* out = DumpOutput();
        // Names the last frame that EndLoopPass completed, since BeginLoopPass may already have
        // counted a further one.
        dumpWriter(out, state.lastDrawnFrame);
        DumpWritten(out);
    }
    // fclose stands before the dumpFailed test so that the file is closed even after a failed
    // dump; closing can itself fail on the last buffered bytes.
    if (dumpFile && std::fclose(dumpFile) != 0 && !dumpFailed) {
        const int why = errno;
        std::fprintf(stderr, "lopstrike: cannot write the dump %s: %s\n", dumpPath, std::strerror(why));
        dumpFailed = true;
    }
    dumpFile = nullptr;
    FinishRecording(state.lastDrawnFrame);
}

bool HeadlessOutputFailed() { return dumpFailed || shotFailed || RecordingFailed(); }

}  // namespace session
