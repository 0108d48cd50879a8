// Fixtures for the tests of the files the game reads and writes.
//
// Parts of a test that need a process of their own: as a user without rights
// on the test's files (root ignores permission bits), in a mount namespace of
// its own (a tmpfs mounted there goes when the process ends, whatever
// happens), or under a time limit (a read that could hang for ever).
#pragma once
#include <filesystem>
#include <string>

#include "headless_run.h"

// Runs `body` in a forked child (a step of its own, no program), which is
// killed after `timeoutSeconds`; what it said went wrong is in `output`.
ChildResult RunInChild(const ChildStep& body, double timeoutSeconds = 60);

// Runs the real program headless on `script` in a child of its own, so that
// what `plan.prepare` did (a mount, a change of user) holds for the program
// and for `plan.finish`. plan.dir is the data folder and plan.workDir, which
// the child must be able to write, takes the script, dump and output; a
// failed step's report goes to the output. With a step, the program is a
// copy that any user may run.
ChildResult RunHeadlessInChild(const std::string& script, ChildSpec plan);

// In a child: as root, become "nobody" for good; as any other user, stay.
bool BecomeUnprivileged(std::string* why);

// In a child: a mount namespace of its own (and a user namespace when not
// root), then a tmpfs mounted at `dir` with mount options `options`.
bool MountPrivateTmpfs(const std::filesystem::path& dir, const std::string& options, std::string* why);

// Whether MountPrivateTmpfs works on this machine; `why` says why not.
bool CanMountPrivateTmpfs(std::string* why);

// Creates empty files in `dir` until no more can be made; false unless that
// ended for want of inodes.
bool UseUpInodes(const std::filesystem::path& dir, std::string* why);
