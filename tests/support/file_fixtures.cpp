#include "file_fixtures.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace fs = std::filesystem;

namespace {

bool Fail(std::string* why, const std::string& what) {
    *why = what + ": " + std::strerror(errno);
    return false;
}

int StatusCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

int WaitFor(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return StatusCode(status);
}

bool WriteProcFile(const char* path, const std::string& text) {
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return ok;
}

}  // namespace

ChildResult RunInChild(const ChildStep& body, unsigned timeoutSeconds) {
    int channel[2];
    ChildResult result;
    if (pipe(channel) != 0) return result;
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        close(channel[0]);
        close(channel[1]);
        return result;
    }
    if (pid == 0) {
        close(channel[0]);
        signal(SIGALRM, SIG_DFL);
        alarm(timeoutSeconds);
        std::string why;
        const bool ok = body(&why);
        if (!ok && write(channel[1], why.data(), why.size()) < 0) _exit(2);
        _exit(ok ? 0 : 1);  // no exit handlers: they belong to the parent
    }
    close(channel[1]);
    char buffer[512];
    ssize_t n;
    while ((n = read(channel[0], buffer, sizeof buffer)) != 0) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        result.report.append(buffer, static_cast<size_t>(n));
    }
    close(channel[0]);
    result.exitCode = WaitFor(pid);
    if (result.exitCode == 128 + SIGALRM) result.report += " (killed after " + std::to_string(timeoutSeconds) + " s)";
    return result;
}

namespace {

// The program as any user can run it. A build in a folder only its owner may
// enter (a clone in a fresh mktemp -d folder, say) cannot be run by a child
// that became "nobody", so such a child is given a copy in a folder anyone may
// enter, made once and removed when the test program ends.
struct ProgramCopy {
    fs::path folder;
    fs::path program;
    ProgramCopy() {
        std::string pattern = "/tmp/lopstrike-program-XXXXXX";
        if (!mkdtemp(pattern.data())) return;
        folder = pattern;
        chmod(folder.c_str(), 0755);
        program = folder / "lopstrike";
        std::error_code failed;
        fs::copy_file(LOPSTRIKE_BIN, program, failed);
        if (failed) program.clear();
        else chmod(program.c_str(), 0755);
    }
    ~ProgramCopy() {
        std::error_code ignored;
        if (!folder.empty()) fs::remove_all(folder, ignored);
    }
};

std::string ProgramAnyoneCanRun() {
    static ProgramCopy copy;
    return copy.program.empty() ? std::string(LOPSTRIKE_BIN) : copy.program.string();
}

}  // namespace

HeadlessResult RunHeadlessInChild(const std::string& script, const fs::path& dataDir, const fs::path& work,
                                  const ChildRunOptions& options) {
    const fs::path scriptPath = work / "script.txt", dumpPath = work / "dump.jsonl",
                   outPath = work / "output.txt";
    WriteFile(scriptPath, script);
    fs::remove(dumpPath);
    fs::remove(outPath);
    std::vector<std::string> args = options.launcher;
    const std::string program = options.prepare ? ProgramAnyoneCanRun() : std::string(LOPSTRIKE_BIN);
    for (const std::string& arg : {program, std::string("--headless"), std::string("--script"),
                                   scriptPath.string(), std::string("--dump"), dumpPath.string()})
        args.push_back(arg);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    HeadlessResult result;
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return result;
    if (pid == 0) {
        signal(SIGALRM, SIG_DFL);
        alarm(options.timeoutSeconds + 30);  // the program's own limit comes first
        auto report = [&](const char* step, const std::string& why, int code) {
            const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
            const std::string line = std::string("\n") + step + " failed: " + why + "\n";
            if (out >= 0 && write(out, line.data(), line.size()) < 0) code = 2;
            _exit(code);
        };
        std::string why;
        if (options.prepare && !options.prepare(&why)) report("preparing the run", why, 125);
        const pid_t game = fork();
        if (game < 0) report("fork", std::strerror(errno), 125);
        if (game == 0) {
            const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
            if (out < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0) _exit(126);
            if (chdir(dataDir.c_str()) != 0) _exit(126);
            alarm(options.timeoutSeconds);  // kept across exec
            execvp(argv[0], argv.data());
            _exit(127);
        }
        const int code = WaitFor(game);
        if (options.finish && !options.finish(&why)) report("finishing the run", why, 124);
        _exit(code);
    }
    result.exitCode = WaitFor(pid);
    result.output = ReadFile(outPath);
    if (result.exitCode == 128 + SIGALRM)
        result.output += "\n(killed after " + std::to_string(options.timeoutSeconds) + " s)";
    std::ifstream dump(dumpPath);
    std::string line;
    while (std::getline(dump, line)) {
        // A run that was killed may have left half a line.
        nlohmann::json parsed = nlohmann::json::parse(line, nullptr, false);
        if (!line.empty() && !parsed.is_discarded()) result.dumps.push_back(parsed);
    }
    return result;
}

bool BecomeUnprivileged(std::string* why) {
    if (geteuid() != 0) return true;
    uid_t uid = 65534;
    gid_t gid = 65534;
    if (const passwd* nobody = getpwnam("nobody")) {
        uid = nobody->pw_uid;
        gid = nobody->pw_gid;
    }
    if (setgroups(0, nullptr) != 0) return Fail(why, "setgroups");
    if (setgid(gid) != 0) return Fail(why, "setgid");
    if (setuid(uid) != 0) return Fail(why, "setuid");
    if (geteuid() == 0) return Fail(why, "still root");
    return true;
}

bool MountPrivateTmpfs(const fs::path& dir, const std::string& options, std::string* why) {
    if (geteuid() == 0) {
        if (unshare(CLONE_NEWNS) != 0) return Fail(why, "unshare(CLONE_NEWNS)");
    } else {
        const uid_t uid = geteuid();
        const gid_t gid = getegid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return Fail(why, "unshare(CLONE_NEWUSER | CLONE_NEWNS)");
        if (!WriteProcFile("/proc/self/setgroups", "deny") ||
            !WriteProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !WriteProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return Fail(why, "mapping the user");
    }
    // Nothing mounted here may show in the test's own namespace.
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return Fail(why, "making / private");
    if (mount("lopstrike-test", dir.c_str(), "tmpfs", 0, options.c_str()) != 0)
        return Fail(why, "mount -t tmpfs -o " + options + " " + dir.string());
    return true;
}

bool CanMountPrivateTmpfs(std::string* why) {
    const fs::path dir = MakeTempDir("mount-probe");
    ChildResult r = RunInChild([&](std::string* w) { return MountPrivateTmpfs(dir, "size=64k", w); }, 10);
    *why = r.report;
    return r.ok();
}

bool UseUpInodes(const fs::path& dir, std::string* why) {
    for (int i = 0; i < 100000; ++i) {
        const std::string name = (dir / ("filler-" + std::to_string(i))).string();
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            close(fd);
            continue;
        }
        if (errno == ENOSPC) return true;
        return Fail(why, "creating " + name);
    }
    *why = "the folder never ran out of inodes";
    return false;
}

OpenTempDir::OpenTempDir(const std::string& tag) {
    std::string pattern = "/tmp/lopstrike-" + tag + "-XXXXXX";
    if (const char* made = mkdtemp(pattern.data())) path = made;
    if (path.empty()) return;
    chmod(path.c_str(), 0755);
    work = path / "work";
    fs::create_directory(work);
    chmod(work.c_str(), 0777);
}

OpenTempDir::~OpenTempDir() {
    std::error_code ignored;
    if (!path.empty()) fs::remove_all(path, ignored);
}

std::set<std::string> NamesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

void CopyGameDataTo(const fs::path& dir) {
    fs::create_directories(dir);
    for (const char* sub : {"gfx", "sfx", "music"}) {
        const fs::path from = fs::path(LOPSTRIKE_DATA) / sub;
        if (fs::exists(from)) fs::copy(from, dir / sub, fs::copy_options::recursive);
    }
}
