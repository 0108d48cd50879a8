// The high-score reader on any hiscore.dat at all, in a folder of its own.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "fuzz_file.h"
#include "game/hud.h"
#include "game/states.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The game reads "hiscore.dat" from the current directory.
    if (chdir(FuzzFolder().c_str()) != 0) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WriteFuzzInput("hiscore.dat", data, size);
    progress.topBodyCount = 0;
    LoadHighScore();
    // Whatever four bytes it starts with become the best, least significant first.
    uint32_t want = 0;
    for (size_t i = 0; i < size && i < 4; ++i) want |= uint32_t(data[i]) << (8 * i);
    if (uint32_t(progress.topBodyCount) != want) std::abort();
    return 0;
}
