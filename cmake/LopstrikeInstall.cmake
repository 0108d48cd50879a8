# `make install`: the game, its data, the desktop entry, the icons, the
# AppStream metadata and the manual page under the prefix, and the list of
# those files, which `make uninstall` (cmake/Uninstall.cmake) removes. The
# game finds its data from bin/ as ../share/lopstrike, so the two must stay
# side by side.
set(LOPSTRIKE_APP_ID io.github.lopstrike.Lopstrike)
set(LOPSTRIKE_ICON_SIZES 64 128 256)
# The browser build's page takes these from the same folder.
set(LOPSTRIKE_PAGE_ICON_SIZES 192 512)

set(icon_dir ${CMAKE_BINARY_DIR}/icons)
set(icon_files "")
foreach(size IN LISTS LOPSTRIKE_ICON_SIZES LOPSTRIKE_PAGE_ICON_SIZES)
  list(APPEND icon_files ${icon_dir}/lopstrike-${size}.png)
endforeach()
add_custom_command(OUTPUT ${icon_files}
  COMMAND assetgen --icons ${icon_dir}
  DEPENDS assetgen
  COMMENT "Painting the desktop icon")
add_custom_target(game_icons ALL DEPENDS ${icon_files})

# First of all: an install that stopped half way would leave files that are
# on no list, so everything it copies must be built before it starts.
install(CODE "
  foreach(lopstrike_built IN ITEMS \"$<TARGET_FILE:lopstrike>\" ${icon_files}
          \"${CMAKE_BINARY_DIR}/data/gfx/gfx000.dat\")
    if(NOT EXISTS \"\${lopstrike_built}\")
      message(FATAL_ERROR \"\${lopstrike_built} is missing: build the targets lopstrike, game_data and game_icons first (make install does)\")
    endif()
  endforeach()
")
install(TARGETS lopstrike RUNTIME DESTINATION bin)
install(DIRECTORY ${CMAKE_BINARY_DIR}/data/gfx ${CMAKE_BINARY_DIR}/data/sfx ${CMAKE_BINARY_DIR}/data/music
        DESTINATION share/lopstrike)
install(FILES ${CMAKE_SOURCE_DIR}/desktop/${LOPSTRIKE_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/desktop/${LOPSTRIKE_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/desktop/lopstrike.6 DESTINATION share/man/man6)
foreach(size IN LISTS LOPSTRIKE_ICON_SIZES)
  install(FILES ${icon_dir}/lopstrike-${size}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME ${LOPSTRIKE_APP_ID}.png)
endforeach()

# Last of all, so that every file above is on the list: the installed files,
# relative to the prefix (the manifest's names leave DESTDIR out), kept in the
# prefix itself. Uninstalling then needs neither the build folder nor its
# install_manifest.txt, which the next install anywhere overwrites.
install(CODE [[
  set(lopstrike_root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
  set(lopstrike_list "")
  foreach(lopstrike_file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
    file(RELATIVE_PATH lopstrike_rel "${CMAKE_INSTALL_PREFIX}" "${lopstrike_file}")
    string(APPEND lopstrike_list "${lopstrike_rel}\n")
  endforeach()
  message(STATUS "Installing: ${lopstrike_root}/share/lopstrike/installed-files")
  file(WRITE "${lopstrike_root}/share/lopstrike/installed-files" "${lopstrike_list}")
]])

# Where the tests find the build to install from.
if(TARGET unit_tests)
  target_compile_definitions(unit_tests PRIVATE
    LOPSTRIKE_BUILD_DIR="${CMAKE_BINARY_DIR}"
    LOPSTRIKE_CMAKE="${CMAKE_COMMAND}")
  add_dependencies(unit_tests game_icons)
endif()
