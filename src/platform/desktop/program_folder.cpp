#include "platform/program_folder.h"

#include <SDL.h>

namespace plat {

std::string ProgramFolder() {
    // Needs no SDL_Init: it only asks the system where the executable is.
    char* base = SDL_GetBasePath();
    if (!base) return std::string();
    std::string folder = base;
    SDL_free(base);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

}  // namespace plat
