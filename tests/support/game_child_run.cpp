// Watching a child while it runs (its memory, the lines on its pipe), ending
// it, and what it left: exit status, output, dumps.
#include "game_child.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// A figure from a process's /proc status, in kB; 0 once it has gone.
long StatusKb(const std::string& status, const char* field) {
    const size_t at = status.find(field);
    return at == std::string::npos ? 0 : std::atol(status.c_str() + at + std::strlen(field));
}

// The dumps a run left: every whole line is one, and only a last line cut
// short (by a kill) may fail to read.
void ReadDumps(const ChildSpec& plan, ChildResult& result) {
    std::ifstream in(result.dumpFile);
    std::string line, closing;
    for (int n = 1; std::getline(in, line); ++n) {
        if (line.empty()) continue;
        const bool whole = !in.eof();
        if (plan.dumps == Dumps::Closing) {
            if (whole) closing = std::move(line);
            continue;
        }
        nlohmann::json d = nlohmann::json::parse(line, nullptr, false);
        if (d.is_discarded()) {
            if (whole) throw std::runtime_error("dump line " + std::to_string(n) + " is not JSON\n" + result.output);
            continue;
        }
        if (!plan.dumpFields.empty()) {
            nlohmann::json kept = {{"frame", d["frame"]}};
            for (const std::string& field : plan.dumpFields) kept[field] = std::move(d[field]);
            d = std::move(kept);
        }
        result.dumps.push_back(std::move(d));
    }
    if (!closing.empty()) result.dumps.push_back(nlohmann::json::parse(closing));
}

}  // namespace

int ExitCode(int waitStatus) { return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus); }

const nlohmann::json& ChildResult::last() const {
    if (dumps.empty()) throw std::runtime_error("no dump at all\n" + output);
    return dumps.back();
}

const nlohmann::json& ChildResult::at(int frame) const {
    for (const auto& d : dumps)
        if (d.value("frame", -1) == frame) return d;
    throw std::runtime_error("no dump for frame " + std::to_string(frame) + "\n" + output);
}

// One look at the child: its memory, and what came down the pipe.
void GameChild::Look() {
    if (plan_.watchMemory && pid_ > 0) {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
        const std::string status((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Until its exec the child is a copy of this test program, whose
        // memory (large in a whole-suite run) it would count.
        std::string name;
        if (status.compare(0, 5, "Name:") == 0) name = status.substr(6, status.find('\n') - 6);
        if (name == name_) {
            const long peak = StatusKb(status, "VmPeak:"), resident = StatusKb(status, "VmRSS:");
            const long residentPeak = StatusKb(status, "VmHWM:");
            if (peak > 0) result_.peakVirtualKb = peak;
            if (residentPeak > result_.peakResidentKb) result_.peakResidentKb = residentPeak;
            if (resident > 0) result_.residentKb.push_back(resident);
        }
    }
    if (pipe_ < 0) return;
    char buffer[1 << 16];
    for (;;) {
        pollfd p{pipe_, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0) return;
        const ssize_t got = read(pipe_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            close(pipe_);
            pipe_ = -1;
            return;
        }
        const double at = Since(started_);
        for (ssize_t i = 0; i < got; ++i)
            if (buffer[i] == '\n') result_.lineSeconds.push_back(at);
        if (plan_.keepOutput) result_.output.append(buffer, size_t(got));
    }
}

bool GameChild::Reap(bool block) {
    int status = 0;
    pid_t r;
    while ((r = waitpid(pid_, &status, block ? 0 : WNOHANG)) < 0 && errno == EINTR) {
    }
    if (r == 0) return false;
    result_.exitCode = r == pid_ ? ExitCode(status) : -1;
    result_.seconds = Since(started_);
    pid_ = -1;
    return true;
}

bool GameChild::Running() {
    if (pid_ <= 0) return false;
    Look();
    return !Reap(false);
}

int GameChild::Wait(double seconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Running()) {
        if (Clock::now() > end) return -1;
        // Woken at once by output on the pipe, so each line's instant holds.
        pollfd p{pipe_, POLLIN, 0};
        poll(&p, pipe_ >= 0 ? 1 : 0, 5);
    }
    return result_.exitCode;
}

void GameChild::Signal(int signalNumber) {
    if (Running()) kill(pid_, signalNumber);
}

void GameChild::Stop() {
    if (!Running()) return;
    kill(pid_, SIGTERM);
    if (Wait(5) < 0 && pid_ > 0) {
        kill(-pid_, SIGKILL);
        Reap(true);
    }
}

ChildResult GameChild::Finish() {
    const double limit = plan_.timeoutSeconds > 0 ? plan_.timeoutSeconds : std::numeric_limits<double>::max() / 4;
    if (pid_ > 0 && Wait(limit) < 0 && pid_ > 0) {
        result_.timedOut = true;
        kill(-pid_, SIGKILL);
        Reap(true);
    }
    // The rest of the pipe, for as long as a child of the child keeps it open.
    for (const auto end = Clock::now() + std::chrono::seconds(2); pipe_ >= 0 && Clock::now() < end;) {
        pollfd p{pipe_, POLLIN, 0};
        poll(&p, 1, 50);
        Look();
    }
    if (pipe_ >= 0) close(pipe_);
    pipe_ = -1;
    if (plan_.output == OutputTo::File && plan_.keepOutput) result_.output = ReadFile(outPath_);
    if (result_.timedOut)
        result_.output += "\n(killed after " + std::to_string(int(plan_.timeoutSeconds)) + " s)";
    if (plan_.dumps != Dumps::None) ReadDumps(plan_, result_);
    return std::move(result_);  // handed over: a run's dumps may take megabytes
}

std::string GameChild::Output() const { return outPath_.empty() ? std::string() : ReadFile(outPath_); }

ChildResult RunGameChild(const ChildSpec& plan) {
    GameChild child;
    if (!child.Start(plan)) return ChildResult{};
    return child.Finish();
}

int Shell(const std::string& command) {
    ChildSpec plan;
    plan.program = "/bin/sh";
    plan.args = {"-c", command};
    plan.output = OutputTo::Inherit;
    plan.timeoutSeconds = 0;
    return RunGameChild(plan).exitCode;
}

std::string ShellOutput(const std::string& command, const EnvChanges& env, double seconds) {
    ChildSpec plan;
    plan.program = "/bin/sh";
    plan.args = {"-c", command};
    plan.env = env;
    plan.output = OutputTo::Pipe;
    plan.timeoutSeconds = seconds;
    return RunGameChild(plan).output;
}
