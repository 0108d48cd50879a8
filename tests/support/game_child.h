// The one way the tests and the benchmark start a program: the game headless
// on a script, replaying a recording live, or with any command line, and the
// programs around it (an X server, a window manager, a tool, a shell). A
// ChildSpec says what runs, where, with what environment, limits and steps
// of its own; a ChildResult holds how it ended, what it said, its dumps and
// its memory. RunGameChild runs one to its end; GameChild holds one that
// runs while the test works beside it.
#pragma once
#include <sys/types.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "temp_files.h"

// Changes to the test program's environment: a value, or nullopt to remove
// the variable.
using EnvChanges = std::map<std::string, std::optional<std::string>>;

// A step run in the child; on failure it says why in `*why` and gives false.
using ChildStep = std::function<bool(std::string* why)>;

enum class Dumps { None, All, Closing };
enum class OutputTo {
    File,     // standard output and error together in a file of the run, read into `output`
    Pipe,     // standard output through a pipe, each line's instant kept; standard error dropped
    Null,     // both dropped
    Inherit,  // the test program's own
};

struct ChildSpec {
    std::filesystem::path program;      // default: the build's game
    std::vector<std::string> args;      // after the program's name, and after the script's and dump's
    std::vector<std::string> launcher;  // a command and its arguments that run the program (sh -c, strace)
    std::filesystem::path dir;          // where it runs; default: for the game a fresh copy of its data,
                                        // for any other program the test's own folder
    EnvChanges env;
    double timeoutSeconds = 300;        // then it and its process group are killed; 0: no limit

    // The game's script, when given: --headless --script, or --replay (live)
    // when `replay`.
    std::optional<std::string> script;
    std::filesystem::path scriptFile;   // a file of the test's own in place of `script`
    bool replay = false;
    Dumps dumps = Dumps::None;          // --dump into the run's folder, read back
    std::vector<std::string> dumpFields;  // when given, each dump cut to its frame and these fields
    std::filesystem::path workDir;      // for the script, dump and output; default: a fresh folder

    long fileSizeLimit = -1;            // RLIMIT_FSIZE in bytes, with SIGXFSZ deadly as a shell leaves it
    uint64_t addressSpaceLimit = 0;     // RLIMIT_AS in bytes, 0 for none
    uint64_t stackLimit = 0;            // RLIMIT_STACK in bytes, 0 for the test program's own

    OutputTo output = OutputTo::File;
    bool keepOutput = true;             // read what it wrote into `output`
    bool watchMemory = false;           // look at its memory every few milliseconds while it runs
    int keepFd = -1;                    // a descriptor it inherits; all others above 2 are closed

    // Steps in the child, for what must hold for the program and no one
    // else: a change of user, a mount namespace of its own.
    ChildStep prepare;                  // before the program; failing ends the child with 125
    ChildStep finish;                   // in the same process once the program ended; failing gives 124
    bool stepsOnly = false;             // no program: the child runs `prepare`, 0 when it held, else 1
};

struct ChildResult {
    int exitCode = -1;                  // 128 + the signal when one ended it; -1 when it did not start
    bool timedOut = false;              // killed at the time limit
    std::string output;                 // what it wrote, and why a step failed
    std::filesystem::path dumpFile;     // the dump as the game wrote it, kept until the test program ends
    std::vector<nlohmann::json> dumps;
    long peakResidentKb = 0;            // the program's own resident high-water mark (VmHWM)
    long peakVirtualKb = 0;             // its largest address space (VmPeak), as last seen
    std::vector<long> residentKb;       // its resident memory at each look
    double seconds = 0;                 // from the fork to its end
    std::vector<double> lineSeconds;    // from the fork to each line it wrote (OutputTo::Pipe)

    bool ok() const { return exitCode == 0; }
    // The closing dump; a run that wrote none throws, as `at` does.
    const nlohmann::json& last() const;
    // The dump taken after frame F (the closing dump counts as its own frame's).
    const nlohmann::json& at(int frame) const;
};

// A child process, stopped (by its id) when the object goes.
class GameChild {
public:
    GameChild() = default;
    ~GameChild();
    GameChild(const GameChild&) = delete;
    GameChild& operator=(const GameChild&) = delete;

    // False when it could not start.
    bool Start(const ChildSpec& plan);
    pid_t pid() const { return pid_; }
    bool Running();
    // Its exit code once it ends by itself within `seconds`; -1 while it runs on.
    int Wait(double seconds);
    // Sends it a signal, while it runs (and only then: its id may be another's).
    void Signal(int signalNumber);
    // Asks it to end (SIGTERM), and kills it after 5 seconds.
    void Stop();
    // Waits for its end, up to the plan's time limit from now, and hands
    // over everything it left: output, dumps, memory (once).
    ChildResult Finish();
    // What it has written so far (OutputTo::File).
    std::string Output() const;
    const std::filesystem::path& dir() const { return dir_; }

private:
    void Look();
    bool Reap(bool block);

    ChildSpec plan_;
    std::filesystem::path dir_, outPath_;
    pid_t pid_ = -1;
    int pipe_ = -1;
    std::string name_;  // the program's name once it runs, for its memory
    std::chrono::steady_clock::time_point started_;
    ChildResult result_;
};

ChildResult RunGameChild(const ChildSpec& plan);

// A wait status as a shell gives it: the exit code, or 128 + the signal.
int ExitCode(int waitStatus);

// A command line for sh -c, with no time limit and its output where it
// sends it: its exit code.
int Shell(const std::string& command);
// The same, its standard output (standard error dropped), killed after
// `seconds`.
std::string ShellOutput(const std::string& command, const EnvChanges& env = {}, double seconds = 20);

// The build's game.
std::string GameProgram();
