#include "app/application.h"
#include "app/launch.h"

int main(int argc, char** argv) {
    session::LaunchOptions options;
    const int early = PrepareLaunch(argc, argv, &options);
    if (early >= 0) return early;
    return FinalExitCode(RunGame(options));
}
