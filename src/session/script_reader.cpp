// Reading a headless script or a recording (see README, "Headless runs").
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/files.h"
#include "session/headless.h"
#include "session/session_state.h"
#include "session/recorder.h"
#include "session/setup_steps.h"

namespace session {

namespace {

constexpr int64_t kU32 = 4294967295LL;

bool AllDigits(const std::string& word) {
    return !word.empty() &&
           std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool ParseNumber(const std::string& word, int64_t low, int64_t high, int64_t* out) {
    if (word.empty()) return false;
    const char* begin = word.c_str();
    char* end = nullptr;
    errno = 0;
    long long value = std::strtoll(begin, &end, 10);
    if (errno != 0 || *end != '\0' || end == begin) return false;
    if (!(std::isdigit(static_cast<unsigned char>(word[0])) || word[0] == '-')) return false;
    if (value < low || value > high) return false;
    *out = value;
    return true;
}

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

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string word; in >> word;) w.push_back(word);
    return w;
}

// "expects: fail sound|music|soundfont", from the one list of steps.
const char* FailUsage() {
    static std::string text;
    if (text.empty()) {
        text = "expects: fail ";
        for (size_t i = 0; i < kSetupStepCount; ++i) {
            if (!kSetupSteps[i].recordable) continue;
            if (text.back() != ' ') text += '|';
            text += kSetupSteps[i].name;
        }
    }
    return text.c_str();
}

// Where each frame's entry is while the script is read: a recorded session of
// hours has a million frames, too many to search one by one for every line.
std::unordered_map<uint32_t, size_t> eventIndex;

// Said on standard error when a recording ends early.
char notice[320];

ScriptFrame& FrameEntry(HeadlessState& state, uint32_t frame) {
    auto found = eventIndex.find(frame);
    if (found != eventIndex.end()) return state.events[found->second];
    eventIndex.emplace(frame, state.events.size());
    state.events.emplace_back();
    state.events.back().frame = frame;
    return state.events.back();
}

// One line; false with a reason when it is malformed.
bool ParseLine(HeadlessState& state, const std::string& raw, bool* framesGiven, const char** why) {
    const std::vector<std::string> w = Words(raw.substr(0, raw.find('#')));
    if (w.empty()) return true;
    int64_t n = 0;
    *why = "unknown command";
    if (w[0] == "seed" || w[0] == "clock" || w[0] == "step" || w[0] == "frames") {
        *why = "expects one number";
        if (w.size() != 2 || !ParseNumber(w[1], 0, kU32, &n)) return false;
        if (w[0] == "seed") state.seed = static_cast<uint32_t>(n);
        if (w[0] == "clock") state.clock = static_cast<uint32_t>(n);
        if (w[0] == "step") {
            *why = "step must be 15 or more";
            if (n < 15) return false;
            state.step = static_cast<uint32_t>(n);
        }
        if (w[0] == "frames") {
            *why = "frames must be 1 or more: frame 1 is the first";
            if (n < 1) return false;
            state.frames = static_cast<uint64_t>(n);
            *framesGiven = true;
        }
        return true;
    }
    if (w[0] == "fail") {
        *why = FailUsage();
        if (w.size() != 2 || !IsRecordableStep(w[1].c_str())) return false;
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
    ScriptFrame& f = FrameEntry(state, static_cast<uint32_t>(n));
    const std::string& verb = w[2];
    if (verb == "move") {
        int64_t dx = 0, dy = 0;
        *why = "expects: at FRAME move DX DY";
        if (w.size() != 5 || !ParseNumber(w[3], INT32_MIN, INT32_MAX, &dx) ||
            !ParseNumber(w[4], INT32_MIN, INT32_MAX, &dy))
            return false;
        f.moveX += dx;
        f.moveY += dy;
        return true;
    }
    if (verb == "buttons") {
        *why = "expects: at FRAME buttons L|R|M|-";
        if (w.size() != 4 || !ParseButtons(w[3], &f.buttons)) return false;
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

bool IsPrefixOf(const std::string& part, const char* word) {
    return !part.empty() && std::strncmp(word, part.c_str(), part.size()) == 0;
}

// A recording is written a frame at a time: its frames in order, each frame's
// lines together, the `frames` line last. Of a recording cut in `cut`, its
// last line, this gives the last frame known to be whole; `last` is the
// latest frame its whole lines name (0 for none).
uint32_t LastWholeFrame(const std::string& cut, uint32_t last) {
    const std::vector<std::string> w = Words(cut);
    const bool numberEnded = w.size() >= 3 || (w.size() == 2 && std::isspace((unsigned char)cut.back()));
    if (!w.empty() && w[0] == "at" && w.size() >= 2 && AllDigits(w[1]) && numberEnded) {
        int64_t frame = 0;
        if (ParseNumber(w[1], 1, kU32, &frame)) return uint32_t(frame - 1);  // it names its frame
    }
    const std::string digits = w.size() == 2 && AllDigits(w[1]) ? w[1] : "";
    if (!w.empty() && (w.size() == 1 || !digits.empty()) && IsPrefixOf(w[0], "at")) {
        // Some frame from `last` on; `last` is whole unless it may be that one.
        if (last == 0) return 0;
        const bool mayBeLast = std::to_string(last).compare(0, digits.size(), digits) == 0;
        return mayBeLast ? last - 1 : last;
    }
    if (!w.empty() && (w.size() == 1 || !digits.empty()) && IsPrefixOf(w[0], "frames") &&
        (last > 0 || w[0].size() > 1)) {
        // Every frame's lines are whole, and the count is at least its digits.
        int64_t count = 0;
        if (!digits.empty() && digits.size() <= 10) ParseNumber(digits, 0, LLONG_MAX, &count);
        return uint32_t(std::max<int64_t>({last, std::min<int64_t>(count, kU32), 1}));
    }
    // Any other line ("f" may begin a `fail` line) comes before frame 1.
    return last > 0 ? last - 1 : 0;
}

bool CannotRead(ScriptError* error, const char* path, const char* why) {
    error->line = 0;
    std::snprintf(error->text, sizeof error->text, "cannot read the script %s: %s", path, why);
    return false;
}

bool ReadScriptFile(const char* path, std::string* text, ScriptError* error) {
    struct stat info;
    if (stat(path, &info) != 0) return CannotRead(error, path, std::strerror(errno));
    // A folder would read as an empty script, a pipe would hang.
    if (!S_ISREG(info.st_mode)) return CannotRead(error, path, "it is not a regular file");
    std::FILE* file = plat::OpenRegularFile(path);
    if (!file) return CannotRead(error, path, errno ? std::strerror(errno) : "it is not a regular file");
    char block[1 << 16];
    for (size_t n; (n = std::fread(block, 1, sizeof block, file)) > 0;) text->append(block, n);
    const bool failed = std::ferror(file) != 0;
    const int why = errno;
    std::fclose(file);
    if (failed) return CannotRead(error, path, std::strerror(why));
    return true;
}

}  // namespace

bool LoadScript(const char* path, ScriptError* error) {
    HeadlessState& state = Headless();
    notice[0] = '\0';
    std::string text;
    if (!ReadScriptFile(path, &text, error)) return false;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);  // a UTF-8 byte-order mark

    // A recording whose last line has no newline, or is malformed, was cut
    // while it was written: that line is not read.
    const size_t firstEnd = text.find('\n');
    std::string first = text.substr(0, firstEnd);
    if (!first.empty() && first.back() == '\r') first.pop_back();
    const bool recording = firstEnd != std::string::npos && first == kRecordingMarker;

    bool framesGiven = false, cut = false;
    int lineNumber = 0;
    std::string cutLine;
    uint32_t lastBeforeCut = 0;
    for (size_t from = 0; from < text.size();) {
        size_t to = text.find('\n', from);
        const bool whole = to != std::string::npos;
        if (!whole) to = text.size();
        std::string raw = text.substr(from, to - from);
        from = to + 1;
        ++lineNumber;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        const bool lastLine = from >= text.size();
        if (recording && lastLine) {
            for (const ScriptFrame& f : state.events) lastBeforeCut = std::max(lastBeforeCut, f.frame);
            if (!whole) {
                cut = true;
                cutLine = raw;
                break;
            }
        }
        const char* why = "";
        if (!ParseLine(state, raw, &framesGiven, &why)) {
            if (recording && lastLine) {
                cut = true;
                cutLine = raw;
                break;
            }
            error->line = lineNumber;
            std::snprintf(error->text, sizeof error->text, "line %d: %s: %s", lineNumber, why,
                          raw.c_str());
            return false;
        }
    }
    eventIndex.clear();
    std::sort(state.events.begin(), state.events.end(),
              [](const ScriptFrame& a, const ScriptFrame& b) { return a.frame < b.frame; });
    const uint32_t last = cut ? lastBeforeCut : state.events.empty() ? 0 : state.events.back().frame;
    if (!recording || (framesGiven && !cut)) {
        // Worked out in 64 bits: `at 4294967295` is a frame like any other.
        if (!framesGiven) state.frames = uint64_t(last) + 1;
        return true;
    }
    // A recording that ends early plays the frames it holds in full. Without
    // its `frames` line, the lines of its last frame may not all be there.
    uint64_t whole = cut ? LastWholeFrame(cutLine, last) : (last > 0 ? last - 1 : 0);
    if (framesGiven) whole = std::min(whole, state.frames);
    if (whole == 0) {
        error->line = lineNumber;
        std::snprintf(error->text, sizeof error->text,
                      "line %d: the recording ends before its first frame is whole", lineNumber);
        return false;
    }
    state.frames = whole;
    if (cut)
        std::snprintf(notice, sizeof notice, "the recording ends early: line %d is cut; it plays frames 1 to %llu",
                      lineNumber, static_cast<unsigned long long>(whole));
    else
        std::snprintf(notice, sizeof notice,
                      "the recording ends early: it has no frames line; it plays frames 1 to %llu",
                      static_cast<unsigned long long>(whole));
    return true;
}

const char* ScriptNotice() { return notice[0] ? notice : nullptr; }

void ResetScriptForTests() {
    Headless() = HeadlessState();
    eventIndex.clear();
    notice[0] = '\0';
}

}  // namespace session
