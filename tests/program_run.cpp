/*
 * Forks a child that sends both output streams to one file and executes the program, then polls
 * for its end under a deadline and turns the wait status into a result. RunProgram chains the two
 * halves; a caller that needs the pid while the program runs calls them itself, with the same
 * output path for both.
 */
#include "program_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "headless_run.h"

namespace fs = std::filesystem;

pid_t StartProgram(const ProgramRun& run, const fs::path& outputPath) {
    const fs::path dir = run.dir.empty() ? CopyOfGameData("program") : run.dir;
    std::vector<std::string> words{run.program.empty() ? std::string(LOPSTRIKE_BIN) : run.program.string()};
    words.insert(words.end(), run.args.begin(), run.args.end());
    // These pointers go into the strings of `words`, which must not change or go away before
    // execv; the null ends the list.
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // Opened before chdir, so a relative path still means the test's own folder.
    const int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Exit code 120 means the setup failed, 121 below that execv did. _exit skips the exit
    // handlers and stream buffers the child copied from the test.
    if (out < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0 || chdir(dir.c_str()) != 0) _exit(120);
    for (const auto& [name, value] : run.env) setenv(name.c_str(), value.c_str(), 1);
    if (run.fileSizeLimit >= 0) {
        // As a shell leaves it: the game itself must keep SIGXFSZ from killing it.
        signal(SIGXFSZ, SIG_DFL);
        const rlimit r{rlim_t(run.fileSizeLimit), rlim_t(run.fileSizeLimit)};
        setrlimit(RLIMIT_FSIZE, &r);
    }
    execv(argv[0], argv.data());
    _exit(121);
}

ProgramResult WaitProgram(pid_t pid, const fs::path& outputPath, double timeoutSeconds) {
    ProgramResult result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            result.timedOut = true;
            kill(pid, SIGKILL);
            // The killed child must still be reaped; its status then gives 128 + 9 = 137.
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.output = ReadFile(outputPath);
    return result;
}

ProgramResult RunProgram(const ProgramRun& run) {
    const fs::path outputPath = MakeTempDir("program-output") / "output.txt";
    return WaitProgram(StartProgram(run, outputPath), outputPath, run.timeoutSeconds);
}
