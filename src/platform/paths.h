// Names of files and folders, and the process's current folder and
// environment, on both machines: what the game's folders are worked out
// with above the platform.
#pragma once
#include <string>

namespace plat {

// True when `path` names a regular file (following links); no error is said.
bool IsRegularFileNamed(const std::string& path);
// True when both names are one file or folder.
bool SamePlace(const std::string& a, const std::string& b);

bool IsAbsolutePath(const std::string& path);
// `folder` and `name` joined with one separator.
std::string JoinPath(const std::string& folder, const std::string& name);
// The folder part of `path` (empty for a name alone).
std::string ParentPath(const std::string& path);
// `path` made absolute from the current folder; false when that cannot be known.
bool AbsolutePath(const std::string& path, std::string* absolute);
// AbsolutePath with "." and ".." parts worked out, as written, without
// looking at the folders; `path` itself when the current folder is unknown.
std::string NormalAbsolutePath(const std::string& path);
// `path` with its links, "." and ".." followed as far as it exists; false on an error.
bool CanonicalPath(const std::string& path, std::string* canonical);

// Makes each missing folder of `folder` for this user alone (read, write and
// enter); true when `folder` is a folder at the end.
bool MakeFolders(const std::string& folder);

bool CurrentFolder(std::string* folder);
bool ChangeCurrentFolder(const std::string& folder);

// Sets the environment variable `name` to `value` for this process and what it starts.
void SetEnvironmentVariable(const char* name, const char* value);

}  // namespace plat
