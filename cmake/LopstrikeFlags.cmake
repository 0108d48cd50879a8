# The compiler flags every build of ours shares, as targets to link rather
# than global options, so that code of others (GoogleTest, Benchmark) is
# compiled as its own authors meant:
#   lopstrike_warnings    our warnings, errors with LOPSTRIKE_WERROR
#   lopstrike_sanitizers  AddressSanitizer and UndefinedBehaviorSanitizer
#                         with LOPSTRIKE_SANITIZE, nothing otherwise
# The game's own build, the fuzz build and the browser build include it.
include_guard(GLOBAL)

option(LOPSTRIKE_WERROR "Treat our own code's warnings as errors (make test does; make play does not)" OFF)
option(LOPSTRIKE_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

add_library(lopstrike_warnings INTERFACE)
target_compile_options(lopstrike_warnings INTERFACE -Wall -Wextra -Wshadow -Wconversion)
if(LOPSTRIKE_WERROR)
  target_compile_options(lopstrike_warnings INTERFACE -Werror)
endif()

add_library(lopstrike_sanitizers INTERFACE)
if(LOPSTRIKE_SANITIZE)
  target_compile_options(lopstrike_sanitizers INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(lopstrike_sanitizers INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=all)
endif()

# Our flags on one of our targets.
function(lopstrike_flags target)
  target_link_libraries(${target} PRIVATE lopstrike_warnings lopstrike_sanitizers)
endfunction()
