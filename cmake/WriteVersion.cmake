# cmake -DROOT=... -DTEMPLATE=... -DOUTPUT=... -P WriteVersion.cmake
# (see LopstrikeVersion.cmake). Only a .git of ROOT's own counts: an archive
# unpacked inside some other clone is still a build without a commit.
file(STRINGS ${ROOT}/VERSION LOPSTRIKE_VERSION LIMIT_COUNT 1)
if(EXISTS ${ROOT}/.git)
  find_program(GIT_PROGRAM git)
  set(failed 1)
  if(GIT_PROGRAM)
    execute_process(COMMAND ${GIT_PROGRAM} -C ${ROOT} rev-parse --short=12 HEAD
                    OUTPUT_VARIABLE commit RESULT_VARIABLE failed
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  # A clone git cannot read (git missing, or another user's clone, as under
  # `sudo make install`) keeps the version written before, so that nothing
  # is built again.
  if(failed AND EXISTS ${OUTPUT})
    return()
  endif()
  if(NOT failed)
    string(APPEND LOPSTRIKE_VERSION "+git.${commit}")
    execute_process(COMMAND ${GIT_PROGRAM} -C ${ROOT} status --porcelain --untracked-files=no
                    OUTPUT_VARIABLE changes RESULT_VARIABLE failed ERROR_QUIET)
    if(NOT failed AND NOT changes STREQUAL "")
      string(APPEND LOPSTRIKE_VERSION ".dirty")
    endif()
  endif()
endif()
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
