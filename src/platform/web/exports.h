// A function the page calls by name: kept by the linker and exported to the
// page's script, whichever layer defines it.
#pragma once
#include <emscripten.h>

#define WEB_EXPORT EMSCRIPTEN_KEEPALIVE
