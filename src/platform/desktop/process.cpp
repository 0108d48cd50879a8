#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace plat {

namespace {

volatile sig_atomic_t endSignal = 0;
bool closedAtStart[3] = {false, false, false};

void NoteEndSignal(int number) { endSignal = number; }

bool IsClosed(int fd) { return fcntl(fd, F_GETFD) == -1 && errno == EBADF; }

}  // namespace

void PrepareProcess() {
    for (int fd = 0; fd < 3; ++fd) {
        if (!IsClosed(fd)) continue;
        closedAtStart[fd] = true;
        // The lowest free descriptor is this one, as every lower one is open.
        const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
    struct sigaction ask {};
    ask.sa_handler = NoteEndSignal;
    sigemptyset(&ask.sa_mask);
    // Restarted, so that a write under way is not cut by the signal; reset,
    // so that a second signal ends a program that no longer answers.
    ask.sa_flags = static_cast<int>(SA_RESTART | SA_RESETHAND);
    const int asking[] = {SIGTERM, SIGINT, SIGHUP};
    for (int number : asking) sigaction(number, &ask, nullptr);
}

bool StandardStreamWasClosed(int fd) { return fd >= 0 && fd < 3 && closedAtStart[fd]; }

int EndSignal() { return endSignal; }

void ForgetEndSignal() { endSignal = 0; }

void EndBySignal(int signalNumber) {
    signal(signalNumber, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signalNumber);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signalNumber);
    std::_Exit(128 + signalNumber);
}

}  // namespace plat
