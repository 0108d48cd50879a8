# The layers of the game's code and the folders of src/ each is made of, for
# the desktop's build (cmake/LopstrikeCore.cmake) and the browser's
# (web/CMakeLists.txt), which put the browser's machine, platform/web, where
# the desktop has platform/desktop and app/desktop.
include_guard(GLOBAL)

# The layers' suffixes, bottom first, and the folders of src/ each is made of
# (a folder's own files, not its subfolders).
set(LOPSTRIKE_LAYERS pixels platform session core engine game app)
set(LOPSTRIKE_LAYER_pixels_FOLDERS platform/pixels)
set(LOPSTRIKE_LAYER_platform_FOLDERS platform platform/desktop)
set(LOPSTRIKE_LAYER_session_FOLDERS session)
set(LOPSTRIKE_LAYER_core_FOLDERS core)
set(LOPSTRIKE_LAYER_engine_FOLDERS graphics audio input)
set(LOPSTRIKE_LAYER_game_FOLDERS game)
set(LOPSTRIKE_LAYER_app_FOLDERS app app/desktop)
set(LOPSTRIKE_LAYER_platform_BELOW pixels)
set(LOPSTRIKE_LAYER_session_BELOW platform)
set(LOPSTRIKE_LAYER_core_BELOW session)
set(LOPSTRIKE_LAYER_engine_BELOW core)
set(LOPSTRIKE_LAYER_game_BELOW engine)
set(LOPSTRIKE_LAYER_app_BELOW game)

# The .cpp files of the folders (relative to root/src) in `out`.
function(lopstrike_folder_sources out root)
  set(sources "")
  foreach(folder IN LISTS ARGN)
    file(GLOB found CONFIGURE_DEPENDS ${root}/src/${folder}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  list(REMOVE_ITEM sources ${root}/src/app/main.cpp ${root}/src/app/main_web.cpp)
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

