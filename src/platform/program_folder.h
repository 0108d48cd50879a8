// The folder the running program was started from, as the system reports it.
#pragma once
#include <string>

namespace plat {

// The program's own folder (links resolved), without a trailing separator;
// empty when the system cannot tell.
std::string ProgramFolder();

}  // namespace plat
