#include "session/loop_pass.h"

#include <cstdint>

#include "platform/clock.h"
#include "session/headless.h"
#include "session/recorder.h"
#include "session/session_state.h"

namespace session {

namespace {

// Waits until the real time since the replay's base frame has caught up with
// the recorded ticks. A jump back or of more than a second (frames that read
// no clock, a recording made of pieces) starts a new base instead.
void PaceReplay(HeadlessState& h) {
    const uint32_t tick = ScriptClockForFrame(h.frame);
    const uint32_t now = plat::TickCount();
    const int64_t due = int64_t(int32_t(tick - h.replayBaseTick)) - int64_t(uint32_t(now - h.replayBaseReal));
    if (!h.replayPaced || int32_t(tick - h.replayBaseTick) < 0 || due > 1000) {
        h.replayPaced = true;
        h.replayBaseTick = tick;
        h.replayBaseReal = now;
        return;
    }
    const uint32_t target = tick - h.replayBaseTick;
    while (plat::TickCount() - h.replayBaseReal < target) {
        if (target - (plat::TickCount() - h.replayBaseReal) > 2) plat::Delay(1);
    }
}

}  // namespace

bool BeginLoopPass() {
    HeadlessState& h = Headless();
    const bool scripted = IsScripted();
    // Frames are numbered in 32 bits: a run ends after frame 2^32 - 1 at the latest.
    if (scripted && (h.frame >= h.frames || h.frame == UINT32_MAX)) return false;
    ++h.frame;
    h.readsThisFrame = 0;
    h.current = nullptr;
    if (!scripted) return true;
    while (h.nextEvent < h.events.size() && h.events[h.nextEvent].frame < h.frame) ++h.nextEvent;
    if (h.nextEvent < h.events.size() && h.events[h.nextEvent].frame == h.frame) {
        const ScriptFrame& f = h.events[h.nextEvent];
        h.current = &f;
        h.pendingX += f.moveX;
        h.pendingY += f.moveY;
        if (f.setsButtons) h.heldButtons = f.buttons;
    }
    if (IsReplaying()) PaceReplay(h);
    return true;
}

void EndLoopPass() {
    HeadlessState& h = Headless();
    h.lastDrawnFrame = h.frame;
    const ScriptFrame* f = IsScripted() ? h.current : nullptr;
    EndRecordedFrame(h.frame, f && f->dump);
    if (!f) return;
    for (const std::string& path : f->shots) TakeScreenshot(path);
    if (f->dump) WriteDumpLine();
}

}  // namespace session
