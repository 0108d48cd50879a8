#include "game_child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <stdexcept>

extern char** environ;

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

int StatusCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

// A figure from a process's /proc status, in kB; 0 once it has gone.
long StatusKb(const std::string& status, const char* field) {
    const size_t at = status.find(field);
    return at == std::string::npos ? 0 : std::atol(status.c_str() + at + std::strlen(field));
}

std::vector<std::string> ChangedEnvironment(const EnvChanges& changes) {
    std::vector<std::string> out;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (changes.count(entry.substr(0, entry.find('='))) == 0) out.push_back(entry);
    }
    for (const auto& [name, value] : changes)
        if (value) out.push_back(name + "=" + *value);
    return out;
}

std::vector<char*> Pointers(std::vector<std::string>& words) {
    std::vector<char*> p;
    for (std::string& w : words) p.push_back(w.data());
    p.push_back(nullptr);
    return p;
}

void SetLimit(int resource, uint64_t bytes) {
    const rlimit limit{rlim_t(bytes), rlim_t(bytes)};
    setrlimit(resource, &limit);
}

// A step's failure, said on standard error, ends the child with `code`.
[[noreturn]] void StepFailed(const std::string& step, const std::string& why, int code) {
    const std::string line = step.empty() ? why : "\n" + step + " failed: " + why + "\n";
    if (write(2, line.data(), line.size()) < 0) code = 2;
    _exit(code);
}

// The dumps a run left: every whole line is one, and only a last line cut
// short (by a kill) may fail to read.
void ReadDumps(const ChildSpec& spec, ChildResult& result) {
    std::ifstream in(result.dumpFile);
    std::string line, closing;
    for (int n = 1; std::getline(in, line); ++n) {
        if (line.empty()) continue;
        const bool whole = !in.eof();
        if (spec.dumps == Dumps::Closing) {
            if (whole) closing = std::move(line);
            continue;
        }
        nlohmann::json d = nlohmann::json::parse(line, nullptr, false);
        if (d.is_discarded()) {
            if (whole) throw std::runtime_error("dump line " + std::to_string(n) + " is not JSON\n" + result.output);
            continue;
        }
        if (!spec.dumpFields.empty()) {
            nlohmann::json kept = {{"frame", d["frame"]}};
            for (const std::string& field : spec.dumpFields) kept[field] = std::move(d[field]);
            d = std::move(kept);
        }
        result.dumps.push_back(std::move(d));
    }
    if (!closing.empty()) result.dumps.push_back(nlohmann::json::parse(closing));
}

}  // namespace

std::string GameProgram() { return LOPSTRIKE_BIN; }

const nlohmann::json& ChildResult::last() const {
    if (dumps.empty()) throw std::runtime_error("no dump at all\n" + output);
    return dumps.back();
}

const nlohmann::json& ChildResult::at(int frame) const {
    for (const auto& d : dumps)
        if (d.value("frame", -1) == frame) return d;
    throw std::runtime_error("no dump for frame " + std::to_string(frame) + "\n" + output);
}

GameChild::~GameChild() {
    Stop();
    if (pipe_ >= 0) close(pipe_);
}

bool GameChild::Start(const ChildSpec& spec) {
    spec_ = spec;
    result_ = ChildResult{};
    const bool game = spec.program.empty();
    const std::string program = game ? GameProgram() : spec.program.string();
    dir_ = !spec.dir.empty() || !game || spec.stepsOnly ? spec.dir : CopyOfGameData("run");
    const bool needsWork = spec.script || spec.dumps != Dumps::None || spec.output == OutputTo::File;
    const fs::path work = !needsWork ? fs::path() : spec.workDir.empty() ? MakeTempDir("run") : spec.workDir;

    // Everything the child needs is made before the fork: after it, only
    // calls that are safe in a child of a threaded process (and the steps).
    std::vector<std::string> words = spec.launcher;
    words.push_back(program);
    fs::path scriptPath = spec.scriptFile;
    if (spec.script && scriptPath.empty()) {
        scriptPath = work / "script.txt";
        WriteFile(scriptPath, *spec.script);
    }
    if (!scriptPath.empty()) {
        if (spec.replay) words.insert(words.end(), {"--replay", scriptPath.string()});
        else words.insert(words.end(), {"--headless", "--script", scriptPath.string()});
    }
    if (spec.dumps != Dumps::None) {
        result_.dumpFile = work / "dump.jsonl";
        fs::remove(result_.dumpFile);
        words.insert(words.end(), {"--dump", result_.dumpFile.string()});
    }
    words.insert(words.end(), spec.args.begin(), spec.args.end());
    std::vector<std::string> env = ChangedEnvironment(spec.env);
    std::vector<char*> argv = Pointers(words), envp = Pointers(env);
    name_ = fs::path(program).filename().string().substr(0, 15);  // as /proc names it

    int out = -1, err = -1, pipeIn = -1;
    if (spec.output == OutputTo::File) {
        outPath_ = work / "output.txt";
        out = err = open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    } else if (spec.output == OutputTo::Pipe) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return false;
        pipeIn = fds[0];
        out = fds[1];
        err = open("/dev/null", O_WRONLY | O_CLOEXEC);
    } else if (spec.output == OutputTo::Null) {
        out = err = open("/dev/null", O_WRONLY | O_CLOEXEC);
    }
    const pid_t parent = getpid();
    std::fflush(nullptr);
    started_ = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        // Should the test program die, its children go with it; and a time
        // limit ends the child's own children too (a launcher, a shell).
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(126);
        setpgid(0, 0);
        if (out >= 0 && (dup2(out, 1) < 0 || dup2(err, 2) < 0)) _exit(126);
        std::string why;
        if (spec.stepsOnly) {
            const bool held = !spec.prepare || spec.prepare(&why);
            if (!held) StepFailed("", why, 1);
            std::fflush(nullptr);
            _exit(0);  // no exit handlers: they belong to the test program
        }
        if (spec.prepare && !spec.prepare(&why)) StepFailed("preparing the run", why, 125);
        // After the step: a folder it mounted over is entered as mounted.
        if (!dir_.empty() && chdir(dir_.c_str()) != 0) _exit(126);
        const pid_t run = spec.finish ? fork() : 0;
        if (run < 0) StepFailed("fork", std::strerror(errno), 125);
        if (run == 0) {
            for (int fd = 3; fd < 1024; ++fd)
                if (fd != spec.keepFd) close(fd);
            if (spec.fileSizeLimit >= 0) {
                // As a shell leaves it: the game itself must keep SIGXFSZ from killing it.
                signal(SIGXFSZ, SIG_DFL);
                SetLimit(RLIMIT_FSIZE, uint64_t(spec.fileSizeLimit));
            }
            if (spec.addressSpaceLimit) SetLimit(RLIMIT_AS, spec.addressSpaceLimit);
            if (spec.stackLimit) SetLimit(RLIMIT_STACK, spec.stackLimit);
            execvpe(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        int status = 0;
        while (waitpid(run, &status, 0) < 0 && errno == EINTR) {
        }
        if (!spec.finish(&why)) StepFailed("finishing the run", why, 124);
        _exit(StatusCode(status));
    }
    if (out >= 0) close(out);
    if (err >= 0 && err != out) close(err);
    if (pid < 0) {
        if (pipeIn >= 0) close(pipeIn);
        return false;
    }
    setpgid(pid, pid);  // as the child does, whichever comes first
    pid_ = pid;
    pipe_ = pipeIn;
    return true;
}

// One look at the child: its memory, and what came down the pipe.
void GameChild::Look() {
    if (spec_.watchMemory && pid_ > 0) {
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
        if (spec_.keepOutput) result_.output.append(buffer, size_t(got));
    }
}

bool GameChild::Reap(bool block) {
    int status = 0;
    pid_t r;
    while ((r = waitpid(pid_, &status, block ? 0 : WNOHANG)) < 0 && errno == EINTR) {
    }
    if (r == 0) return false;
    result_.exitCode = r == pid_ ? StatusCode(status) : -1;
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
    const double limit = spec_.timeoutSeconds > 0 ? spec_.timeoutSeconds : std::numeric_limits<double>::max() / 4;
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
    if (spec_.output == OutputTo::File && spec_.keepOutput) result_.output = ReadFile(outPath_);
    if (result_.timedOut)
        result_.output += "\n(killed after " + std::to_string(int(spec_.timeoutSeconds)) + " s)";
    if (spec_.dumps != Dumps::None) ReadDumps(spec_, result_);
    return result_;
}

std::string GameChild::Output() const { return outPath_.empty() ? std::string() : ReadFile(outPath_); }

ChildResult RunGameChild(const ChildSpec& spec) {
    GameChild child;
    if (!child.Start(spec)) return ChildResult{};
    return child.Finish();
}

int Shell(const std::string& command) {
    ChildSpec spec;
    spec.program = "/bin/sh";
    spec.args = {"-c", command};
    spec.output = OutputTo::Inherit;
    spec.timeoutSeconds = 0;
    return RunGameChild(spec).exitCode;
}

std::string ShellOutput(const std::string& command, const EnvChanges& env, double seconds) {
    ChildSpec spec;
    spec.program = "/bin/sh";
    spec.args = {"-c", command};
    spec.env = env;
    spec.output = OutputTo::Pipe;
    spec.timeoutSeconds = seconds;
    return RunGameChild(spec).output;
}
