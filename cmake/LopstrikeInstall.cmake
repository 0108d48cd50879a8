# The desktop icon, painted by the asset generator at every size.
set(LOPSTRIKE_ICON_SIZES 64 128 256)

set(icon_dir ${CMAKE_BINARY_DIR}/icons)
set(icon_files "")
foreach(size IN LISTS LOPSTRIKE_ICON_SIZES)
  list(APPEND icon_files ${icon_dir}/lopstrike-${size}.png)
endforeach()
add_custom_command(OUTPUT ${icon_files}
  COMMAND assetgen --icons ${icon_dir}
  DEPENDS assetgen
  COMMENT "Painting the desktop icon")
add_custom_target(game_icons ALL DEPENDS ${icon_files})

# Where the tests find the build.
if(TARGET unit_tests)
  target_compile_definitions(unit_tests PRIVATE LOPSTRIKE_BUILD_DIR="${CMAKE_BINARY_DIR}")
  add_dependencies(unit_tests game_icons)
endif()
