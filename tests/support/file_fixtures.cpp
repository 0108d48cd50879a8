/*
 * Sets up conditions in which file access fails: a process without root's rights, a private tmpfs
 * of limited size, a folder with no inodes left. These steps return false with the reason in
 * `why`. Dropping root and changing the mount namespace alter the calling process for good, so
 * they belong in a child, as a step given to RunInChild or as the `prepare` of a plan.
 */
#include "file_fixtures.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace fs = std::filesystem;

namespace {

// Reads errno, so call it directly after the failed call, before another one can change the value.
bool Fail(std::string* why, const std::string& what) {
    *why = what + ": " + std::strerror(errno);
    return false;
}

bool WriteProcFile(const char* path, const std::string& text) {
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // The text has to go in with one write, because the kernel accepts an id map only once.
    const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return ok;
}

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
        // mkdtemp gives the folder mode 0700, which would keep other users out.
        chmod(folder.c_str(), 0755);
        program = folder / "lopstrike";
        std::error_code failed;
        fs::copy_file(LOPSTRIKE_BIN, program, failed);
        // An empty program path makes ProgramAnyoneCanRun fall back to the built program; the
        // folder stays set, so the destructor still removes it.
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

ChildResult RunInChild(const ChildStep& body, double timeoutSeconds) {
    ChildSpec plan;
    plan.prepare = body;
    plan.stepsOnly = true;
    plan.timeoutSeconds = timeoutSeconds;
    return RunGameChild(plan);
}

ChildResult RunHeadlessInChild(const std::string& script, ChildSpec plan) {
    // Only a `prepare` step can have changed the user before the game starts, so other plans run
    // the built program without a copy.
    if (plan.prepare) plan.program = ProgramAnyoneCanRun();
    return RunHeadless(script, std::move(plan));
}

bool BecomeUnprivileged(std::string* why) {
    if (geteuid() != 0) return true;
    uid_t uid = 65534;
    gid_t gid = 65534;
    if (const passwd* nobody = getpwnam("nobody")) {
        uid = nobody->pw_uid;
        gid = nobody->pw_gid;
    }
    // The groups go first and the user last: after setuid the process no longer has the right to
    // change its groups.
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
        // The ids are read before unshare, since in the new user namespace they have no mapping
        // yet and would read as the overflow id.
        const uid_t uid = geteuid();
        const gid_t gid = getegid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return Fail(why, "unshare(CLONE_NEWUSER | CLONE_NEWNS)");
        // Without root in the parent namespace, the kernel refuses gid_map until setgroups is
        // denied. The map "0 1000 1" makes user 1000 appear as root inside, which permits the
        // mounts below.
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
    // The probe mounts in a child, so its namespace and tmpfs go away when that child ends.
    ChildResult r = RunInChild([&](std::string* w) { return MountPrivateTmpfs(dir, "size=64k", w); }, 10);
    *why = r.output;
    return r.ok();
}

bool UseUpInodes(const fs::path& dir, std::string* why) {
    for (int i = 0; i < 100000; ++i) {
        const std::string name = (dir / ("filler-" + std::to_string(i))).string();
        // O_EXCL makes every success a new inode; a filler left by an earlier call is reported as
        // a failure.
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            // Closed at once, so that the limit on open files is not reached before the inodes run
            // out.
            close(fd);
            continue;
        }
        if (errno == ENOSPC) return true;
        return Fail(why, "creating " + name);
    }
    *why = "the folder never ran out of inodes";
    return false;
}
