/*
 * Runs programs as child processes and measures them from outside, through a pipe, wait calls and
 * /proc. RunHeadless handles a whole run from start to exit by itself. StartLive just launches and
 * returns a pid, which the caller samples with CpuTicks and must finish with EndChild or WaitChild
 * so that it is reaped. Both kinds of child ask the kernel to kill them if the benchmark dies.
 */
#include "bench/child_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "bench/bench_game.h"

namespace {

double Since(BenchClock::time_point start) {
    return std::chrono::duration<double>(BenchClock::now() - start).count();
}

// The field is passed with its colon; atol then skips the blanks and stops before the unit. A
// process that has ended yields 0, which the caller's maximum ignores.
long StatusKb(pid_t pid, const char* field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const size_t n = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0) return std::atol(line.c_str() + n);
    return 0;
}

}  // namespace

const char* GameBinary() {
    const char* other = std::getenv("LOPSTRIKE_BENCH_GAME");
    return other && *other ? other : LOPSTRIKE_BIN;
}

ChildRun RunHeadless(const std::string& script, bool keepOutput) {
    // Asking for the folder before the fork means the copy is made in the parent, and the child
    // just gets the known path.
    const std::string scriptPath = BenchDataCopy() + "/bench-script.txt";
    std::ofstream(scriptPath) << script;
    ChildRun result;
    int fds[2];
    if (pipe(fds) != 0) return result;
    const auto start = BenchClock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (chdir(BenchDataCopy().c_str()) != 0) _exit(127);
        dup2(fds[1], 1);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, 2);
        close(fds[0]);
        execl(GameBinary(), GameBinary(), "--headless", "--script", scriptPath.c_str(), "--dump",
              "/dev/stdout", static_cast<char*>(nullptr));
        // _exit leaves without running the parent's exit handlers or flushing its buffered output
        // a second time. Code 127 makes ok false.
        _exit(127);
    }
    // The parent's write end must be closed, or read would wait for an end of file that cannot
    // come.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return result;
    }
    // Not the child's ru_maxrss: after a fork and exec it keeps the high-water
    // mark of this program, whose eviction buffer alone is 48 MB.
    char buffer[1 << 16];
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        // The 10 ms timeout keeps the memory sampling going while the child prints nothing.
        const int ready = poll(&p, 1, 10);
        const long hwm = StatusKb(pid, "VmHWM:");
        if (hwm > result.peakKb) result.peakKb = hwm;
        if (ready <= 0) continue;
        const ssize_t got = read(fds[0], buffer, sizeof buffer);
        if (got <= 0) break;
        // Lines arriving in one read share this time, so lineSeconds is as fine as the reads are.
        const double at = Since(start);
        for (ssize_t i = 0; i < got; ++i)
            if (buffer[i] == '\n') result.lineSeconds.push_back(at);
        if (keepOutput) result.output.append(buffer, size_t(got));
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.seconds = Since(start);
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

pid_t StartLive(const std::vector<std::string>& argv, const std::string& dir, const std::vector<std::string>& env,
                const std::string& outPath) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(127);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(out, 2);
    // An entry without "=" removes that variable. putenv keeps the pointer itself, which is fine
    // here because the child does not return from this function.
    for (const std::string& e : env) {
        if (e.find('=') == std::string::npos) unsetenv(e.c_str());
        else putenv(const_cast<char*>(e.c_str()));
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
}

// Waits up to about two seconds (200 * 10 ms) after SIGTERM before using SIGKILL. The guard
// matters because kill treats 0 and negative pids as groups of processes.
void EndChild(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// Returns the exit code, or -1 for an invalid pid, death by a signal or a timeout. On a timeout
// the child is ended first, which can add EndChild's two seconds.
int WaitChild(pid_t pid, double seconds) {
    if (pid <= 0) return -1;
    const auto start = BenchClock::now();
    int status = 0;
    while (Since(start) < seconds) {
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        usleep(10000);
    }
    EndChild(pid);
    return -1;
}

// Gives user plus system time in clock ticks, not seconds, for one thread or, with thread 0, the
// whole process; -1 when the stat file cannot be read.
long CpuTicks(pid_t pid, pid_t thread) {
    const std::string proc = "/proc/" + std::to_string(pid);
    std::ifstream in(thread > 0 ? proc + "/task/" + std::to_string(thread) + "/stat" : proc + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The name in parentheses may itself hold blanks or brackets, so counting starts after the
    // last ")".
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    // After the name: state (field 3) ... utime is field 14, stime 15.
    std::istringstream fields(text.substr(close + 2));
    std::string f;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i) {
        if (i == 14) utime = std::atol(f.c_str());
        if (i == 15) stime = std::atol(f.c_str());
    }
    return utime + stime;
}
