#include "session/recorder.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/file_writes.h"
#include "session/session_state.h"

namespace session {

const char kRecordingMarker[] = "# Lopstrike recording: replay with lopstrike --headless --script FILE";

namespace {

// The file always ends with a `frames N` line for the last frame written out
// in full, and the next frame's lines, with the new count, are written over
// it in one write: a game that is killed leaves a recording of every frame it
// played. A write broken halfway leaves a last line that is cut or malformed,
// or whole lines without a count: the reader knows each.
struct Recorder {
    int fd = -1;
    const char* path = nullptr;
    bool headless = false;
    bool asked = true;  // false: kept without being asked, so a failure never fails the run
    bool failed = false;
    int64_t wholeEnd = 0;  // the file's length without its `frames` line
    int64_t fileEnd = 0;  // and with it
    uint32_t framesWritten = 0;
    std::vector<uint32_t> ticks;  // this frame's reads
    int64_t moveX = 0, moveY = 0;
    uint8_t buttons = 0;          // as this frame's last reading had them
    uint8_t writtenButtons = 0;   // as the recording holds them so far
    bool esc = false;
};

Recorder rec;

// A frame's text, gathered for one write; the room at the end is kept for
// the `frames` line.
constexpr size_t kCountRoom = 32;
char text[1 << 16];
size_t textUsed = 0;

bool WriteAt(const char* bytes, size_t n, int64_t at) { return plat::WriteFileAt(rec.fd, bytes, n, at); }

// Reported once; the file is put back to the last whole frame where it can
// be, and nothing more is written.
void Fail() {
    const int why = errno;
    if (rec.asked)
        std::fprintf(stderr, "lopstrike: cannot write the recording %s: %s (it keeps frames 1 to %u)\n",
                     rec.path, std::strerror(why), rec.framesWritten);
    else
        std::fprintf(stderr, "lopstrike: cannot go on keeping this game in %s: %s (it keeps frames 1 to %u); "
                     "the game plays on\n", rec.path, std::strerror(why), rec.framesWritten);
    if (plat::SetFileLength(rec.fd, rec.wholeEnd) && rec.framesWritten > 0) {
        char count[kCountRoom];
        const int n = std::snprintf(count, sizeof count, "frames %u\n", rec.framesWritten);
        WriteAt(count, size_t(n), rec.wholeEnd);
    }
    plat::CloseFileDescriptor(rec.fd);
    rec.fd = -1;
    rec.failed = true;
    textUsed = 0;
}

// Writes the gathered text in place of the old count, then the new count
// when `frames` is not 0.
void WriteOut(uint32_t frames) {
    if (rec.fd < 0) return;
    size_t length = textUsed;
    if (frames)
        length += size_t(std::snprintf(text + textUsed, kCountRoom, "frames %u\n", frames));
    if (length == 0) return;
    if (!WriteAt(text, length, rec.wholeEnd)) return Fail();
    // What is written is never shorter than the count it replaces, but if it
    // were, the rest of the old count must go.
    const int64_t end = rec.wholeEnd + int64_t(length);
    if (end < rec.fileEnd && !plat::SetFileLength(rec.fd, end)) return Fail();
    rec.wholeEnd += int64_t(textUsed);
    rec.fileEnd = end;
    if (frames) rec.framesWritten = frames;
    textUsed = 0;
}

void Append(const char* format, ...) {
    for (int attempt = 0; attempt < 2 && rec.fd >= 0; ++attempt) {
        const size_t room = sizeof text - kCountRoom - textUsed;
        va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(text + textUsed, room, format, args);
        va_end(args);
        if (n < 0) return;
        if (size_t(n) < room) {
            textUsed += size_t(n);
            return;
        }
        // More than a frame ever holds (a clock read thousands of times):
        // what there is goes out first.
        WriteOut(0);
    }
}

uint8_t ButtonBits(const plat::MouseReading& r) {
    return uint8_t((r.buttons[0] & 0x80 ? 1 : 0) | (r.buttons[1] & 0x80 ? 2 : 0) |
                   (r.buttons[2] & 0x80 ? 4 : 0));
}

void WriteTicks(uint32_t frame) {
    size_t n = rec.ticks.size();
    if (n == 0) return;
    // The last value repeats by itself.
    while (n > 1 && rec.ticks[n - 1] == rec.ticks[n - 2]) --n;
    if (n == 1 && rec.ticks[0] == PlainClockForFrame(frame)) return;
    Append("at %u ticks", frame);
    for (size_t i = 0; i < n; ++i) Append(" %u", rec.ticks[i]);
    Append("\n");
}

void Reset() {
    if (rec.fd >= 0) plat::CloseFileDescriptor(rec.fd);
    rec = Recorder{};
    textUsed = 0;
}

// Writes the file's first lines to `fd`; false when that fails (said then).
bool Begin(int fd, const char* path, bool headless, bool asked) {
    rec.fd = fd;
    rec.path = path;
    rec.headless = headless;
    rec.asked = asked;
    rec.ticks.reserve(64);
    Append("%s\n", kRecordingMarker);
    const HeadlessState& h = Headless();
    if (headless) {
        Append("clock %u\nstep %u\n", h.clock, h.step);
        if (h.rgb555) Append("rgb555\n");
    }
    // The file says what it is from the start, even if the game never gets
    // through its first frame.
    WriteOut(0);
    return rec.fd >= 0;
}

}  // namespace

bool StartRecording(const char* path, bool headless, char* why, size_t whySize) {
    Reset();
    // A pipe, a folder or a device would hang, fail or swallow the session.
    bool notRegular = false;
    const int fd = plat::OpenFileToRewrite(path, &notRegular);
    if (fd < 0) {
        std::snprintf(why, whySize, "%s", notRegular ? "it is not a regular file" : std::strerror(errno));
        return false;
    }
    if (!Begin(fd, path, headless, true)) {
        std::snprintf(why, whySize, "the first write failed");
        return false;
    }
    return true;
}

bool StartKeptRecording(int fd, const char* path) {
    Reset();
    return Begin(fd, path, false, false);
}

bool RecordingFailed() { return rec.failed && rec.asked; }

uint32_t RecordedFrames() { return rec.framesWritten; }

void RecordSeed(uint32_t seed) {
    if (rec.fd >= 0) Append("seed %u\n", seed);
}

void RecordTickRead(uint32_t tick) {
    if (rec.fd >= 0) rec.ticks.push_back(tick);
}

void RecordMouseReading(const plat::MouseReading& reading) {
    if (rec.fd < 0) return;
    rec.moveX += reading.dx;
    rec.moveY += reading.dy;
    rec.buttons = ButtonBits(reading);
}

void RecordEscape() { rec.esc = true; }

void RecordFailedStep(const char* stepName) {
    if (rec.fd >= 0) Append("fail %s\n", stepName);
}

void EndRecordedFrame(uint32_t frame, bool dumped) {
    if (rec.fd < 0) return;
    WriteTicks(frame);
    if (rec.moveX != 0 || rec.moveY != 0)
        Append("at %u move %lld %lld\n", frame, static_cast<long long>(rec.moveX),
               static_cast<long long>(rec.moveY));
    if (rec.buttons != rec.writtenButtons) {
        char b[4] = {0};
        int n = 0;
        if (rec.buttons & 1) b[n++] = 'L';
        if (rec.buttons & 2) b[n++] = 'R';
        if (rec.buttons & 4) b[n++] = 'M';
        Append("at %u buttons %s\n", frame, n ? b : "-");
        rec.writtenButtons = rec.buttons;
    }
    if (rec.esc) Append("at %u esc\n", frame);
    if (dumped) Append("at %u dump\n", frame);
    rec.ticks.clear();
    rec.moveX = rec.moveY = 0;
    rec.esc = false;
    WriteOut(frame);
}

void FinishRecording(uint32_t frames) {
    if (rec.fd < 0) return;
    if (textUsed > 0 || frames != rec.framesWritten) WriteOut(frames);
    if (rec.fd >= 0 && !plat::CloseFileDescriptor(rec.fd)) {
        rec.fd = -1;
        const int why = errno;
        std::fprintf(stderr, rec.asked ? "lopstrike: cannot write the recording %s: %s\n"
                                       : "lopstrike: cannot keep this game in %s: %s\n",
                     rec.path, std::strerror(why));
        rec.failed = true;
    }
    rec.fd = -1;
}

}  // namespace session
