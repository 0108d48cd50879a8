// The command line and what is settled from it before start-up (the data
// folder, the script, where the dump and the recording go), shared by the
// desktop's entry point and the browser's.
#pragma once
#include "session/session.h"

// Fills in `options` from the arguments. Gives -1 when the program goes on to
// start, else the exit code to end with at once (a mistake was said on
// standard error, or --help was answered).
int PrepareLaunch(int argc, char** argv, session::LaunchOptions* options);

// The exit code once the session is over: 1 after a fatal error (an error
// box was shown) or when a dump, screenshot or recording was lost, as the
// session did not do what it was asked.
int FinalExitCode(int exitCode);
