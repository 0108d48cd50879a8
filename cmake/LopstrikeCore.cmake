# The game's library as one static library a layer, each linking only the
# layers it stands on, top to bottom:
#   app -> game -> engine (graphics, audio, input) -> core -> session
#       -> platform (its shared bookkeeping and the desktop's machine) -> pixels
# SDL2, SDL2_mixer and FluidSynth are the desktop machine's alone (PRIVATE):
# a file of any other layer that includes them does not compile. The game's
# own build and the fuzz build both make the layers, so tests, benchmarks and
# fuzz targets link the same code the game runs; `name` is the whole of it.
include(${CMAKE_CURRENT_LIST_DIR}/LopstrikeFlags.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/LopstrikeVersion.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/LopstrikeLayers.cmake)
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
pkg_check_modules(FLUIDSYNTH REQUIRED IMPORTED_TARGET fluidsynth)

# Makes name_pixels ... name_app, and `name`, which links them all.
function(add_lopstrike_core name root)
  foreach(layer IN LISTS LOPSTRIKE_LAYERS)
    set(target ${name}_${layer})
    lopstrike_folder_sources(sources ${root} ${LOPSTRIKE_LAYER_${layer}_FOLDERS})
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${root}/src)
    if(DEFINED LOPSTRIKE_LAYER_${layer}_BELOW)
      target_link_libraries(${target} PUBLIC ${name}_${LOPSTRIKE_LAYER_${layer}_BELOW})
    endif()
    lopstrike_flags(${target})
  endforeach()
  target_link_libraries(${name}_platform PRIVATE PkgConfig::SDL2 PkgConfig::SDL2_MIXER PkgConfig::FLUIDSYNTH)
  lopstrike_version_source(${name}_app)
  add_library(${name} INTERFACE)
  target_link_libraries(${name} INTERFACE ${name}_app)
endfunction()

# What a program that uses SDL, SDL2_mixer or FluidSynth itself (a test of
# the desktop's machine, a benchmark's shim) links beside the layers.
function(lopstrike_link_desktop_libraries target)
  target_link_libraries(${target} PRIVATE PkgConfig::SDL2 PkgConfig::SDL2_MIXER PkgConfig::FLUIDSYNTH)
endfunction()
