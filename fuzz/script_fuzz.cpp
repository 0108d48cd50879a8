// The headless script parser on any text at all.
#include <cstdint>
#include <cstring>

#include "fuzz_file.h"
#include "session/headless.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = WriteFuzzInput("script.txt", data, size);
    session::ResetScriptForTests();
    session::ScriptError error;
    if (!session::LoadScript(path.c_str(), &error)) {
        // The message always names a line and ends inside its buffer.
        if (std::memchr(error.text, '\0', sizeof error.text) == nullptr) __builtin_trap();
    } else {
        (void)session::ScriptClockForFrame(1);
    }
    return 0;
}
