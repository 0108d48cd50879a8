// The process as the system hands it over and ends it: the standard streams,
// the signals a session ends by (a logout, a closed terminal, Ctrl+C, a
// plain kill) and the ones that would kill it for a failed write.
#pragma once

namespace plat {

// First thing at start-up, before any file is opened: descriptors 0, 1 and
// 2 that are closed are opened on /dev/null, so that no file the game opens
// later takes their place; a broken pipe or a file size limit makes the
// write fail instead of killing the program; SIGTERM, SIGINT and SIGHUP ask
// the loop to close (see TakeMessage), and a second one ends it at once.
void PrepareProcess();

// True when descriptor `fd` (0, 1 or 2) was closed when the program started.
bool StandardStreamWasClosed(int fd);

// The signal that asked the program to end, or 0.
int EndSignal();
// Forgets it, for tests that run the loop in-process.
void ForgetEndSignal();
// After an orderly close asked for by a signal: ends the process by that
// signal, so that a shell or a session manager sees how it ended.
[[noreturn]] void EndBySignal(int signalNumber);

}  // namespace plat
