# The game's library: every source but the entry point, with SDL2, SDL2_mixer
# and FluidSynth. The game's own build and the fuzz build both make it, so
# tests, benchmarks and fuzz targets link the same code the game runs.
include(${CMAKE_CURRENT_LIST_DIR}/LopstrikeFlags.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/LopstrikeVersion.cmake)
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
pkg_check_modules(FLUIDSYNTH REQUIRED IMPORTED_TARGET fluidsynth)

function(add_lopstrike_core name root)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${root}/src/*.cpp)
  list(REMOVE_ITEM sources ${root}/src/app/main.cpp ${root}/src/app/main_web.cpp)
  # The browser's side of the platform is built by web/CMakeLists.txt alone.
  list(FILTER sources EXCLUDE REGEX "/src/platform/web/")
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${root}/src)
  target_link_libraries(${name} PUBLIC PkgConfig::SDL2 PkgConfig::SDL2_MIXER PkgConfig::FLUIDSYNTH)
  lopstrike_flags(${name})
  lopstrike_version_source(${name})
endfunction()
