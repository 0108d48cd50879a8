#include "session/inputs.h"

#include <climits>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "session/headless.h"
#include "session/recorder.h"
#include "session/session_state.h"

namespace session {

namespace {

// Where this session's inputs come from, chosen once at start-up.
struct Inputs {
    uint32_t (*ticks)(const HeadlessState& h);
    void (*mouse)(plat::MouseDevice* device, plat::MouseReading* reading);
    bool scriptedEsc;     // the script's `at F esc`
    bool keyboard;        // the machine's Esc (whoever watches a replay may leave it)
    bool virtualTime;     // frames never wait; tests may set the tick count
    bool paced;           // a replay keeps its recorded speed
};

uint32_t MachineTick(const HeadlessState&) { return plat::TickCount(); }

// A scripted frame's reads walk through its `at F ticks` list, the last value
// repeating; other frames read the plain virtual clock.
uint32_t ScriptedTick(const HeadlessState& h) {
    if (h.frame == 0) return ScriptClockForFrame(1);  // start-up sees frame 1's clock
    const ScriptFrame* f = h.current;
    if (!f || f->ticks.empty()) return PlainClockForFrame(h.frame);
    const size_t i = h.readsThisFrame < f->ticks.size() ? h.readsThisFrame : f->ticks.size() - 1;
    return f->ticks[i];
}

void MachineMouse(plat::MouseDevice* device, plat::MouseReading* reading) {
    plat::ReadMouseDevice(device, reading);
}

void ScriptedMouse(plat::MouseDevice*, plat::MouseReading* reading) {
    HeadlessState& h = Headless();
    auto clampCount = [](int64_t v) {
        return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
    };
    reading->dx = clampCount(h.pendingX);
    reading->dy = clampCount(h.pendingY);
    h.pendingX = h.pendingY = 0;
    if (h.heldButtons & 1) reading->buttons[0] = 0x80;
    if (h.heldButtons & 2) reading->buttons[1] = 0x80;
    if (h.heldButtons & 4) reading->buttons[2] = 0x80;
}

constexpr Inputs kLive{MachineTick, MachineMouse, false, true, false, false};
constexpr Inputs kReplay{ScriptedTick, ScriptedMouse, true, true, false, true};
constexpr Inputs kHeadless{ScriptedTick, ScriptedMouse, true, false, true, false};

Inputs inputs = kLive;
Hand hand = nullptr;

// The fine instant of the current frame's first tick read, in live runs.
uint32_t firstReadFrame = 0;
uint32_t firstReadTick = 0;
uint64_t firstReadInstant = 0;

uint64_t travelled = 0;
uint32_t lastReading = 0;
bool readBefore = false;

uint32_t Travel(uint32_t reading) {
    if (readBefore) travelled += uint32_t(reading - lastReading);
    lastReading = reading;
    readBefore = true;
    return reading;
}

// Only the player's own mouse is held: replays and the built-in player read
// theirs from elsewhere.
void TellPointer() { plat::LeavePointerFree(hand != nullptr || inputs.mouse != MachineMouse); }

}  // namespace

void ChooseInputs() {
    inputs = IsHeadless() ? kHeadless : IsReplaying() ? kReplay : kLive;
    TellPointer();
}

uint32_t TickCount() {
    HeadlessState& h = Headless();
    if (inputs.virtualTime && h.overrideTick) return Travel(h.overrideValue);
    const uint32_t t = inputs.ticks(h);
    // Reads made during start-up belong to no frame.
    if (h.frame > 0) {
        if (h.readsThisFrame == 0) {
            h.firstTickFrame = h.frame;
            h.firstTick = t;
            if (inputs.ticks == MachineTick) {
                firstReadFrame = h.frame;
                firstReadTick = t;
                firstReadInstant = plat::FineClock();
            }
        }
        ++h.readsThisFrame;
        RecordTickRead(t);
    }
    return Travel(t);
}

uint64_t ClockTravel() { return travelled; }

void WaitUntilElapsed(uint32_t since, uint32_t minimumMs) {
    // Virtual frames are always at least 15 ms long: the wait ends at once.
    // Replays keep the recorded pace at the start of each pass instead.
    if (inputs.virtualTime || inputs.paced) return;
    const HeadlessState& h = Headless();
    uint64_t sinceInstant = firstReadInstant;
    if (firstReadFrame != h.frame || firstReadTick != since) {
        // Not this frame's first read: count from when the tick count says.
        const uint32_t elapsed = plat::TickCount() - since;
        if (elapsed >= minimumMs) return;
        sinceInstant = plat::FineClock() - uint64_t(elapsed) * 1000000u;
    }
    plat::WaitUntilElapsed(since, sinceInstant, minimumMs);
}

bool IsEscapeHeld() {
    const ScriptFrame* f = inputs.scriptedEsc ? Headless().current : nullptr;
    bool held = f && f->esc;
    if (inputs.keyboard) held = plat::IsEscapeHeld() || held;
    if (held) RecordEscape();
    return held;
}

bool ReadMouseDevice(plat::MouseDevice* device, plat::MouseReading* reading) {
    *reading = plat::MouseReading{};
    if (!plat::IsMouseAcquired(device)) return false;
    inputs.mouse(device, reading);
    if (hand) {
        *reading = plat::MouseReading{};
        hand(reading);
    }
    RecordMouseReading(*reading);
    return true;
}

void SetHand(Hand h) {
    hand = h;
    TellPointer();
}

}  // namespace session
