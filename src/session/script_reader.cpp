// Reading a headless script or a recording (see docs/headless-runs.md).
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

// What a line's words are read into: the script's settings, or the entry of
// the frame an `at` line names.
struct LineWords {
    HeadlessState& state;
    const std::vector<std::string>& w;
    size_t first;  // w[first] is the command's first argument
    ScriptFrame* frame;
    bool* framesGiven;
    const char** why;

    const std::string& Arg(size_t i) const { return w[first + i]; }
    size_t Count() const { return w.size() - first; }
};

constexpr int kOneOrMore = -1;

// A command: its name, how many arguments it takes (kOneOrMore for a list),
// what is said when they are wrong, and what it sets.
struct Command {
    const char* name;
    int arguments;
    const char* (*usage)();
    bool (*read)(LineWords& line);
};

const char* OneNumber() { return "expects one number"; }
const char* NoArgument() { return "takes no argument"; }

// seed, clock, step, frames: one number from 0 to 2^32 - 1.
bool ReadNumber(LineWords& line, uint32_t* into, int64_t least, const char* tooSmall) {
    int64_t n = 0;
    if (!ParseNumber(line.Arg(0), 0, kU32, &n)) return false;
    *line.why = tooSmall;
    if (n < least) return false;
    *into = static_cast<uint32_t>(n);
    return true;
}

const Command kSettings[] = {
    {"seed", 1, OneNumber, [](LineWords& l) { return ReadNumber(l, &l.state.seed, 0, ""); }},
    {"clock", 1, OneNumber, [](LineWords& l) { return ReadNumber(l, &l.state.clock, 0, ""); }},
    {"step", 1, OneNumber, [](LineWords& l) { return ReadNumber(l, &l.state.step, 15, "step must be 15 or more"); }},
    {"frames", 1, OneNumber,
     [](LineWords& l) {
         uint32_t frames = 0;
         if (!ReadNumber(l, &frames, 1, "frames must be 1 or more: frame 1 is the first")) return false;
         l.state.frames = frames;
         *l.framesGiven = true;
         return true;
     }},
    {"fail", 1, FailUsage,
     [](LineWords& l) {
         if (!IsRecordableStep(l.Arg(0).c_str())) return false;
         l.state.failedSteps.push_back(l.Arg(0));
         return true;
     }},
    {"rgb555", 0, NoArgument,
     [](LineWords& l) {
         l.state.rgb555 = true;
         return true;
     }},
    {"autoplay", 0, NoArgument,
     [](LineWords& l) {
         l.state.autoplay = true;
         return true;
     }},
};

// The commands of an `at FRAME` line.
const Command kFrameCommands[] = {
    {"move", 2, [] { return "expects: at FRAME move DX DY"; },
     [](LineWords& l) {
         int64_t dx = 0, dy = 0;
         if (!ParseNumber(l.Arg(0), INT32_MIN, INT32_MAX, &dx) || !ParseNumber(l.Arg(1), INT32_MIN, INT32_MAX, &dy))
             return false;
         l.frame->moveX += dx;
         l.frame->moveY += dy;
         return true;
     }},
    {"buttons", 1, [] { return "expects: at FRAME buttons L|R|M|-"; },
     [](LineWords& l) {
         if (!ParseButtons(l.Arg(0), &l.frame->buttons)) return false;
         l.frame->setsButtons = true;
         return true;
     }},
    {"esc", 0, NoArgument,
     [](LineWords& l) {
         l.frame->esc = true;
         return true;
     }},
    {"dump", 0, NoArgument,
     [](LineWords& l) {
         l.frame->dump = true;
         return true;
     }},
    // The ticks before a malformed one are kept, as a cut recording's last line leaves them.
    {"ticks", kOneOrMore, [] { return "expects: at FRAME ticks T1 T2 ..."; },
     [](LineWords& l) {
         for (size_t i = 0; i < l.Count(); ++i) {
             int64_t n = 0;
             if (!ParseNumber(l.Arg(i), 0, kU32, &n)) return false;
             l.frame->ticks.push_back(static_cast<uint32_t>(n));
         }
         return true;
     }},
    {"shot", 1, [] { return "expects: at FRAME shot PATH"; },
     [](LineWords& l) {
         l.frame->shots.push_back(l.Arg(0));
         return true;
     }},
};

// The command named `name` in `table`, or null.
template <size_t N>
const Command* Find(const Command (&table)[N], const std::string& name) {
    for (const Command& c : table)
        if (name == c.name) return &c;
    return nullptr;
}

bool Run(const Command& command, LineWords& line) {
    *line.why = command.usage();
    const size_t count = line.Count();
    if (command.arguments == kOneOrMore ? count < 1 : count != size_t(command.arguments)) return false;
    return command.read(line);
}

// One line; false with a reason when it is malformed.
bool ParseLine(HeadlessState& state, const std::string& raw, bool* framesGiven, const char** why) {
    // No text has one; what follows it would be cut from paths and numbers.
    *why = "a NUL byte in the line";
    if (raw.find('\0') != std::string::npos) return false;
    const std::vector<std::string> w = Words(raw.substr(0, raw.find('#')));
    if (w.empty()) return true;
    LineWords line{state, w, 1, nullptr, framesGiven, why};
    if (w[0] != "at") {
        const Command* setting = Find(kSettings, w[0]);
        *why = "unknown command";
        return setting && Run(*setting, line);
    }
    int64_t n = 0;
    *why = "expects: at FRAME COMMAND ...";
    if (w.size() < 3 || !ParseNumber(w[1], 1, kU32, &n)) return false;
    // The frame has its entry even when the rest of the line is wrong.
    line.frame = &FrameEntry(state, static_cast<uint32_t>(n));
    line.first = 3;
    const Command* command = Find(kFrameCommands, w[2]);
    *why = "unknown frame command";
    return command && Run(*command, line);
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

// Far beyond any line a recording writes; a longer one is no script's.
constexpr size_t kMaxLineBytes = size_t(1) << 20;

// A script read a line at a time, so that a file that is no script is
// refused at its first line whatever its size, and held no more than a line.
struct LineReader {
    std::FILE* file = nullptr;
    std::vector<char> block;  // on the heap: nothing here needs a large stack frame
    size_t at = 0, filled = 0;
    int readError = 0;  // errno of a read that failed

    ~LineReader() {
        if (file) std::fclose(file);
    }

    bool Open(const char* path, ScriptError* error) {
        // Only a regular file: a folder would read as an empty script, a pipe would hang.
        errno = 0;
        file = plat::OpenRegularFile(path);
        if (!file) return CannotRead(error, path, errno ? std::strerror(errno) : "it is not a regular file");
        block.resize(size_t(1) << 16);
        return true;
    }

    // Bytes to read from `at`, or false at the end of the file.
    bool Fill() {
        if (at < filled) return true;
        at = 0;
        filled = std::fread(block.data(), 1, block.size(), file);
        if (filled == 0 && std::ferror(file)) readError = errno ? errno : EIO;
        return filled > 0;
    }

    bool AtEnd() { return !Fill(); }

    // The next line without its newline, or false at the end of the file;
    // `whole` when a newline ended it, `tooLong` (the rest unread) when it
    // runs past kMaxLineBytes.
    bool Next(std::string* line, bool* whole, bool* tooLong) {
        line->clear();
        *whole = *tooLong = false;
        bool any = false;
        while (Fill()) {
            any = true;
            const char* start = block.data() + at;
            const void* newline = std::memchr(start, '\n', filled - at);
            const size_t n = newline ? size_t(static_cast<const char*>(newline) - start) : filled - at;
            if (line->size() + n > kMaxLineBytes) {
                *tooLong = true;
                return true;
            }
            line->append(start, n);
            at += n;
            if (newline) {
                ++at;
                *whole = true;
                return true;
            }
        }
        return any;
    }
};

bool IsRecordingMarkerCut(const std::string& line) {
    return !line.empty() && line.size() <= std::strlen(kRecordingMarker) &&
           std::strncmp(kRecordingMarker, line.c_str(), line.size()) == 0;
}

bool RecordingHoldsNoFrame(ScriptError* error, int lineNumber) {
    error->line = lineNumber;
    std::snprintf(error->text, sizeof error->text, "line %d: the recording ends before its first frame is whole",
                  lineNumber);
    return false;
}

}  // namespace

bool LoadScript(const char* path, ScriptError* error) {
    HeadlessState& state = Headless();
    notice[0] = '\0';
    LineReader in;
    if (!in.Open(path, error)) return false;

    // A recording whose last line has no newline, or is malformed, was cut
    // while it was written: that line is not read.
    bool recording = false, framesGiven = false, cut = false;
    int lineNumber = 0;
    std::string raw, cutLine;
    uint32_t lastBeforeCut = 0;
    bool whole = false, tooLong = false;
    while (in.Next(&raw, &whole, &tooLong)) {
        ++lineNumber;
        if (tooLong) {
            error->line = lineNumber;
            std::snprintf(error->text, sizeof error->text, "line %d: longer than any script line (%zu bytes)",
                          lineNumber, kMaxLineBytes);
            return false;
        }
        if (lineNumber == 1 && raw.compare(0, 3, "\xEF\xBB\xBF") == 0) raw.erase(0, 3);  // a UTF-8 byte-order mark
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        if (lineNumber == 1) {
            recording = whole && raw == kRecordingMarker;
            // Cut inside its first line, a recording holds no frame at all.
            if (!whole && IsRecordingMarkerCut(raw)) return RecordingHoldsNoFrame(error, lineNumber);
        }
        const bool lastLine = in.AtEnd();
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
    if (in.readError) return CannotRead(error, path, std::strerror(in.readError));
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
    uint64_t wholeFrames = cut ? LastWholeFrame(cutLine, last) : (last > 0 ? last - 1 : 0);
    if (framesGiven) wholeFrames = std::min(wholeFrames, state.frames);
    if (wholeFrames == 0) return RecordingHoldsNoFrame(error, lineNumber);
    state.frames = wholeFrames;
    if (cut)
        std::snprintf(notice, sizeof notice, "the recording ends early: line %d is cut; it plays frames 1 to %llu",
                      lineNumber, static_cast<unsigned long long>(wholeFrames));
    else
        std::snprintf(notice, sizeof notice,
                      "the recording ends early: it has no frames line; it plays frames 1 to %llu",
                      static_cast<unsigned long long>(wholeFrames));
    return true;
}

const char* ScriptNotice() { return notice[0] ? notice : nullptr; }

void ResetScriptForTests() {
    Headless() = HeadlessState();
    eventIndex.clear();
    notice[0] = '\0';
}

}  // namespace session
