// A folder of the player's own for the files the game keeps by itself (the
// last games played, beside the score). It is opened without following a
// link and only when this user owns it, so a link or folder someone else put
// in its place (the game may keep its score in the folder it was started in,
// /tmp for one) is never written into; its files are then made, listed and
// removed through the open folder alone.
#pragma once
#include <string>
#include <vector>

namespace plat {

// Opens the folder `name` inside `parent`, making it (mode 0700) when it is
// missing. Its descriptor, or -1 with errno set: it cannot be made, or it is
// a link, no folder, or another user's (EPERM).
int OpenOwnFolder(const char* parent, const char* name);
void CloseFolder(int folder);

// Creates `name` in the folder as a new file open for writing, only when
// nothing at all has that name (a link is never followed). Its descriptor, or -1.
int CreateFileIn(int folder, const char* name);
// The names of the regular files in the folder (not links, not folders).
std::vector<std::string> FileNamesIn(int folder);
// Removes the file `name` from the folder; false, with errno, when it cannot.
bool RemoveFileIn(int folder, const char* name);

}  // namespace plat
