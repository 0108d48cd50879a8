// Starting a child: everything it needs made before the fork (or the spawn),
// then in the child its steps, its limits and the exec (game_child_run.cpp
// watches it).
#include "game_child.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

extern char** environ;

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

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

// A child that needs nothing of its own before the exec starts without a
// copy of this process, which is large in a whole-suite run (under the
// sanitizers above all): a fork would cost it tens of milliseconds a run.
pid_t Spawn(char* const* argv, char* const* envp, int out, int err, const fs::path& dir) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    if (out >= 0) {
        posix_spawn_file_actions_adddup2(&actions, out, 1);
        posix_spawn_file_actions_adddup2(&actions, err, 2);
    }
    if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // A process group of its own, as the forked children have.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, argv[0], &actions, &attributes, argv, envp);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

}  // namespace

std::string GameProgram() { return LOPSTRIKE_BIN; }

GameChild::~GameChild() {
    Stop();
    if (pipe_ >= 0) close(pipe_);
}

bool GameChild::Start(const ChildSpec& plan) {
    plan_ = plan;
    result_ = ChildResult{};
    const bool game = plan.program.empty();
    const std::string program = game ? GameProgram() : plan.program.string();
    dir_ = !plan.dir.empty() || !game || plan.stepsOnly ? plan.dir : CopyOfGameData("run");
    const bool needsWork = plan.script || plan.dumps != Dumps::None || plan.output == OutputTo::File;
    const fs::path work = !needsWork ? fs::path() : plan.workDir.empty() ? MakeTempDir("run") : plan.workDir;

    // Everything the child needs is made before the fork: after it, only
    // calls that are safe in a child of a threaded process (and the steps).
    std::vector<std::string> words = plan.launcher;
    words.push_back(program);
    fs::path scriptPath = plan.scriptFile;
    if (plan.script && scriptPath.empty()) {
        scriptPath = work / "script.txt";
        WriteFile(scriptPath, *plan.script);
    }
    if (!scriptPath.empty()) {
        if (plan.replay) words.insert(words.end(), {"--replay", scriptPath.string()});
        else words.insert(words.end(), {"--headless", "--script", scriptPath.string()});
    }
    if (plan.dumps != Dumps::None) {
        result_.dumpFile = work / "dump.jsonl";
        fs::remove(result_.dumpFile);
        words.insert(words.end(), {"--dump", result_.dumpFile.string()});
    }
    words.insert(words.end(), plan.args.begin(), plan.args.end());
    std::vector<std::string> env = ChangedEnvironment(plan.env);
    std::vector<char*> argv = Pointers(words), envp = Pointers(env);
    name_ = fs::path(program).filename().string().substr(0, 15);  // as /proc names it

    int out = -1, err = -1, pipeIn = -1;
    if (plan.output == OutputTo::File) {
        outPath_ = work / "output.txt";
        out = err = open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    } else if (plan.output == OutputTo::Pipe) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return false;
        pipeIn = fds[0];
        out = fds[1];
        err = open("/dev/null", O_WRONLY | O_CLOEXEC);
    } else if (plan.output == OutputTo::Null) {
        out = err = open("/dev/null", O_WRONLY | O_CLOEXEC);
    }
    const bool plain = !plan.prepare && !plan.finish && !plan.stepsOnly && plan.keepFd < 0 &&
                       plan.fileSizeLimit < 0 && !plan.addressSpaceLimit && !plan.stackLimit;
    const pid_t parent = getpid();
    std::fflush(nullptr);
    started_ = Clock::now();
    const pid_t pid = plain ? Spawn(argv.data(), envp.data(), out, err, dir_) : fork();
    if (!plain && pid == 0) {
        // Should the test program die, its children go with it (the X
        // server above all); and a time limit ends the child's own children
        // too (a launcher, a shell).
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(126);
        setpgid(0, 0);
        if (out >= 0 && (dup2(out, 1) < 0 || dup2(err, 2) < 0)) _exit(126);
        std::string why;
        if (plan.stepsOnly) {
            const bool held = !plan.prepare || plan.prepare(&why);
            if (!held) StepFailed("", why, 1);
            std::fflush(nullptr);
            _exit(0);  // no exit handlers: they belong to the test program
        }
        if (plan.prepare && !plan.prepare(&why)) StepFailed("preparing the run", why, 125);
        // After the step: a folder it mounted over is entered as mounted.
        if (!dir_.empty() && chdir(dir_.c_str()) != 0) _exit(126);
        const pid_t run = plan.finish ? fork() : 0;
        if (run < 0) StepFailed("fork", std::strerror(errno), 125);
        if (run == 0) {
            for (int fd = 3; fd < 1024; ++fd)
                if (fd != plan.keepFd) close(fd);
            if (plan.fileSizeLimit >= 0) {
                // As a shell leaves it: the game itself must keep SIGXFSZ from killing it.
                signal(SIGXFSZ, SIG_DFL);
                SetLimit(RLIMIT_FSIZE, uint64_t(plan.fileSizeLimit));
            }
            if (plan.addressSpaceLimit) SetLimit(RLIMIT_AS, plan.addressSpaceLimit);
            if (plan.stackLimit) SetLimit(RLIMIT_STACK, plan.stackLimit);
            execvpe(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        int status = 0;
        while (waitpid(run, &status, 0) < 0 && errno == EINTR) {
        }
        if (!plan.finish(&why)) StepFailed("finishing the run", why, 124);
        _exit(ExitCode(status));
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

