# The game's version: the number in VERSION, with the commit appended in a
# clone ("1.0.0+git.1a2b3c4d5e6f", ".dirty" after it while files differ from
# that commit). A source archive has no .git, and its builds give the number
# alone. The files are written at every build and rewritten only when the
# version changes, so a new commit shows without configuring again.
include_guard(GLOBAL)
get_filename_component(LOPSTRIKE_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

# A target that writes `output` from `template`, @LOPSTRIKE_VERSION@ filled in.
function(lopstrike_version_file target template output)
  add_custom_target(${target}
    COMMAND ${CMAKE_COMMAND} -DROOT=${LOPSTRIKE_ROOT} -DTEMPLATE=${template} -DOUTPUT=${output}
            -P ${LOPSTRIKE_ROOT}/cmake/WriteVersion.cmake
    BYPRODUCTS ${output} VERBATIM)
endfunction()

# The game's version in `target`'s code (GameVersion(), app/version.h).
function(lopstrike_version_source target)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${target}_version/version.cpp)
  lopstrike_version_file(${target}_version ${LOPSTRIKE_ROOT}/src/app/version.cpp.in ${output})
  target_sources(${target} PRIVATE ${output})
  add_dependencies(${target} ${target}_version)
endfunction()
