// Recording a session as a script that a headless run replays exactly: the
// seed, every tick read, every mouse reading and Esc, frame by frame.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/mouse_device.h"

namespace session {

// The first line of every recording (without its newline): a script that
// starts with it is read as a recording, which may have been cut short.
extern const char kRecordingMarker[];

// Starts writing the recording to `path`, which must be a regular file or
// one that can be created. False, with the reason in `why`, when it cannot.
// A headless run also passes on its script's clock, step and pixel format.
bool StartRecording(const char* path, bool headless, char* why, size_t whySize);
// The same for a live game kept without being asked, into `fd`, a new file
// that `path` names in messages (it must outlive the recording): a write that
// fails is said once and never fails the run. False when the first write fails.
bool StartKeptRecording(int fd, const char* path);
// True once a write of a recording asked for has failed (it was reported on
// standard error then).
bool RecordingFailed();
// The frames written out in full so far.
uint32_t RecordedFrames();

// The session reports what the game read; the recorder keeps it for the frame.
void RecordSeed(uint32_t seed);
void RecordTickRead(uint32_t tick);
void RecordMouseReading(const plat::MouseReading& reading);
void RecordEscape();
// A sound or music step that failed in this session (no sound card, no
// soundfont), so that the replay goes without it too.
void RecordFailedStep(const char* stepName);
// After each pass of the loop: writes that frame's lines and the frame count
// so far. `dumped` passes an `at F dump` of the script on, so that the replay
// dumps the same frames.
void EndRecordedFrame(uint32_t frame, bool dumped);
// Writes the final frame count and closes the file.
void FinishRecording(uint32_t frames);

}  // namespace session
