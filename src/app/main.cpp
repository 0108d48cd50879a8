#include "app/application.h"
#include "app/desktop/kept_games.h"
#include "app/launch.h"
#include "platform/process.h"

int main(int argc, char** argv) {
    plat::PrepareProcess();
    session::LaunchOptions options;
    options.standardOutputClosed = plat::StandardStreamWasClosed(1);
    const int early = PrepareLaunch(argc, argv, &options);
    if (early >= 0) return early;
    StartKeepingGame(options);
    const int exitCode = FinalExitCode(RunGame(options));
    FinishKeepingGame(FirstGameFrame());
    // Asked to end by a signal and done in good order: ended by that signal.
    if (exitCode == 0 && plat::EndSignal()) plat::EndBySignal(plat::EndSignal());
    return exitCode;
}
