/*
 * Turns a text script into one shared state of settings and per-frame events, then answers
 * questions about it, such as the seed, the clock of a frame or its events. LoadScript gathers the
 * events in the order of the lines, through an index by frame number, and sorts them by frame at
 * the end. ScriptFrameFor relies on that order, so it belongs after a successful load. The dump
 * functions share one output, opened at first use and let go by FinishHeadlessRun, which also
 * finishes the recording.
 */
#include "platform/headless.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_map>

#include "platform/platform_state.h"
#include "platform/recorder.h"

namespace plat {

namespace {

HeadlessState state;
DumpWriter dumpWriter = nullptr;
FILE* dumpFile = nullptr;

// Takes a word only if all of it is a decimal number from low to high, both included. On failure
// *out keeps its old value.
bool ParseNumber(const std::string& word, int64_t low, int64_t high, int64_t* out) {
    if (word.empty()) return false;
    const char* begin = word.c_str();
    char* end = nullptr;
    // strtoll sets errno on overflow but never clears it, so a value left by an earlier call would
    // refuse a good number.
    errno = 0;
    long long value = std::strtoll(begin, &end, 10);
    // The end pointer must stand on the terminator, which refuses 12x, and a lone minus sign fails
    // because nothing was converted.
    if (errno != 0 || *end != '\0' || end == begin) return false;
    // strtoll would also take a leading plus sign; +5 is refused here.
    if (!(std::isdigit(static_cast<unsigned char>(word[0])) || word[0] == '-')) return false;
    if (value < low || value > high) return false;
    *out = value;
    return true;
}

// Each letter sets one bit, so LM gives 1 + 4 = 5 and a repeated letter changes nothing. An
// unknown letter leaves *out as it was.
bool ParseButtons(const std::string& word, uint8_t* out) {
    if (word == "-") {
        *out = 0;
        return true;
    }
    uint8_t b = 0;
    for (char c : word) {
        if (c == 'L') b |= 1;
        else if (c == 'R') b |= 2;
        else if (c == 'M') b |= 4;
        else return false;
    }
    *out = b;
    return !word.empty();
}

// Where each frame's entry is while the script is read: a recorded session of
// hours has a million frames, too many to search one by one for every line.
std::unordered_map<uint32_t, size_t> eventIndex;

// Finds or makes the single entry of a frame, so that several lines about one frame gather in it.
// The reference holds only until the next entry is added, since the vector may then move its
// elements; the index keeps positions for the same reason.
ScriptFrame& FrameEntry(uint32_t frame) {
    auto found = eventIndex.find(frame);
    if (found != eventIndex.end()) return state.events[found->second];
    eventIndex.emplace(frame, state.events.size());
    state.events.emplace_back();
    state.events.back().frame = frame;
    return state.events.back();
}

// One line; false with a reason when it is malformed.
bool ParseLine(const std::string& raw, bool* framesGiven, const char** why) {
    // Without a # the search gives npos, and substr then keeps the whole line.
    std::string line = raw.substr(0, raw.find('#'));
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string word; in >> word;) w.push_back(word);
    if (w.empty()) return true;
    int64_t n = 0;
    const int64_t kU32 = 4294967295LL;
    *why = "unknown command";
    if (w[0] == "seed" || w[0] == "clock" || w[0] == "step" || w[0] == "frames") {
        *why = "expects one number";
        if (w.size() != 2 || !ParseNumber(w[1], 0, kU32, &n)) return false;
        // These settings overwrite, so the last of several seed lines counts.
        if (w[0] == "seed") state.seed = static_cast<uint32_t>(n);
        if (w[0] == "clock") state.clock = static_cast<uint32_t>(n);
        if (w[0] == "step") {
            *why = "step must be 15 or more";
            if (n < 15) return false;
            state.step = static_cast<uint32_t>(n);
        }
        if (w[0] == "frames") {
            state.frames = static_cast<uint32_t>(n);
            *framesGiven = true;
        }
        return true;
    }
    if (w[0] == "fail") {
        *why = "expects: fail sound|music|soundfont";
        if (w.size() != 2 || (w[1] != "sound" && w[1] != "music" && w[1] != "soundfont")) return false;
        // StepFails compares its step with these names, in headless runs only.
        state.failedSteps.push_back(w[1]);
        return true;
    }
    if (w[0] == "rgb555" || w[0] == "autoplay") {
        *why = "takes no argument";
        if (w.size() != 1) return false;
        (w[0] == "rgb555" ? state.rgb555 : state.autoplay) = true;
        return true;
    }
    if (w[0] != "at") return false;
    *why = "expects: at FRAME COMMAND ...";
    if (w.size() < 3 || !ParseNumber(w[1], 1, kU32, &n)) return false;
    ScriptFrame& f = FrameEntry(static_cast<uint32_t>(n));
    const std::string& verb = w[2];
    if (verb == "move") {
        int64_t dx = 0, dy = 0;
        *why = "expects: at FRAME move DX DY";
        if (w.size() != 5 || !ParseNumber(w[3], INT32_MIN, INT32_MAX, &dx) ||
            !ParseNumber(w[4], INT32_MIN, INT32_MAX, &dy))
            return false;
        // Movements of one frame add up: move 3 0 and move 4 -2 together give 7 and -2.
        f.moveX += dx;
        f.moveY += dy;
        return true;
    }
    if (verb == "buttons") {
        *why = "expects: at FRAME buttons L|R|M|-";
        if (w.size() != 4 || !ParseButtons(w[3], &f.buttons)) return false;
        // Tells a frame that releases the buttons with - from one that has no buttons line; both
        // have the value 0.
        f.setsButtons = true;
        return true;
    }
    if (verb == "esc" || verb == "dump") {
        *why = "takes no argument";
        if (w.size() != 3) return false;
        (verb == "esc" ? f.esc : f.dump) = true;
        return true;
    }
    if (verb == "ticks") {
        *why = "expects: at FRAME ticks T1 T2 ...";
        if (w.size() < 4) return false;
        for (size_t i = 3; i < w.size(); ++i) {
            if (!ParseNumber(w[i], 0, kU32, &n)) return false;
            // Further ticks lines for the same frame append to the list, and ScriptClockForFrame
            // uses its first value.
            f.ticks.push_back(static_cast<uint32_t>(n));
        }
        return true;
    }
    if (verb == "shot") {
        *why = "expects: at FRAME shot PATH";
        if (w.size() != 4) return false;
        f.shots.push_back(w[3]);
        return true;
    }
    *why = "unknown frame command";
    return false;
}

}  // namespace

HeadlessState& Headless() { return state; }
const ScriptFrame* HeadlessFrameEvents() { return state.current; }

// Adds to the shared state as it reads, so the lines before a malformed one have already taken
// effect when it returns false. ResetScriptForTests clears them.
bool LoadScript(const char* path, ScriptError* error) {
    std::ifstream in(path);
    if (!in) {
        error->line = 0;
        std::snprintf(error->text, sizeof error->text, "cannot open script %s", path);
        return false;
    }
    bool framesGiven = false;
    std::string raw;
    int lineNumber = 0;
    while (std::getline(in, raw)) {
        ++lineNumber;
        // The words would split at the carriage return anyway; dropping it keeps it out of the
        // error text.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        const char* why = "";
        if (!ParseLine(raw, &framesGiven, &why)) {
            error->line = lineNumber;
            std::snprintf(error->text, sizeof error->text, "line %d: %s: %s", lineNumber, why,
                          raw.c_str());
            return false;
        }
    }
    // The index holds positions from before the sort, which would point at the wrong entries after
    // it.
    eventIndex.clear();
    std::sort(state.events.begin(), state.events.end(),
              [](const ScriptFrame& a, const ScriptFrame& b) { return a.frame < b.frame; });
    // Without a frames line the run goes one frame past the last event: an event at 120 gives 121
    // frames.
    if (!framesGiven) state.frames = state.events.empty() ? 1 : state.events.back().frame + 1;
    return true;
}

uint32_t CurrentFrame() { return state.frame; }
bool ScriptWantsRgb555() { return state.rgb555; }
uint32_t ScriptSeed() { return state.seed; }
bool ScriptWantsAutoplay() { return state.autoplay; }

bool IsReplaying() { return Options().replayPath != nullptr; }
bool IsScripted() { return IsHeadless() || IsReplaying(); }

// The search gives the first entry not below the frame. With entries for 3 and 7, asking for 5
// finds 7, which the equality test turns into null.
const ScriptFrame* ScriptFrameFor(uint32_t frame) {
    auto it = std::lower_bound(state.events.begin(), state.events.end(), frame,
                               [](const ScriptFrame& f, uint32_t n) { return f.frame < n; });
    return it != state.events.end() && it->frame == frame ? &*it : nullptr;
}

// Frame 1 has the starting clock itself: with clock 1000 and step 20, frame 3 gives 1040. Frame 0
// wraps to one step before the start, 980.
uint32_t PlainClockForFrame(uint32_t frame) {
    return state.clock + (frame - 1u) * state.step;  // wraps modulo 2^32
}

uint32_t ScriptClockForFrame(uint32_t frame) {
    // A tick noted for this frame goes before the script's list and the plain clock. Frame 0 is
    // left out so that a firstTickFrame of 0 matches nothing.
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

// Never returns null: with no path, or one that cannot be opened, it settles on standard output
// and stays there until FinishHeadlessRun.
FILE* DumpOutput() {
    if (dumpFile) return dumpFile;
    const char* path = Options().dumpPath;
    if (path) dumpFile = std::fopen(path, "w");
    if (!dumpFile) dumpFile = stdout;
    return dumpFile;
}

void WriteDumpLine() {
    if (!dumpWriter) return;
    FILE* out = DumpOutput();
    dumpWriter(out, state.frame);
    // Flushed at every line, so the dump is complete up to the last one even if the run is cut
    // short.
    std::fflush(out);
}

void FinishHeadlessRun() {
    if (dumpWriter) {
        FILE* out = DumpOutput();
        // The closing line carries the last frame drawn, which may differ from the frame now
        // running.
        dumpWriter(out, state.lastDrawnFrame);
    }
    // Standard output belongs to the whole process, so it is flushed and left open.
    if (dumpFile && dumpFile != stdout) std::fclose(dumpFile);
    else std::fflush(stdout);
    // Makes a later DumpOutput open its output again instead of using a closed file.
    dumpFile = nullptr;
    FinishRecording(state.lastDrawnFrame);
}

// The dump writer and an open dump file are kept; only the script's state and index are renewed.
void ResetScriptForTests() {
    state = HeadlessState();
    eventIndex.clear();
}

}  // namespace plat
