# Run by cpack on the staged files before it packs them: the programs lose the
# compiler's version notes (.comment) and the .note sections that only a build
# tree needs, as Debian's own packaging strips them. The build ID stays.
file(GLOB programs ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin/*)
foreach(program ${programs})
  execute_process(COMMAND ${CPACK_PELMORIX_STRIP} --remove-section=.comment
                          --remove-section=.note --strip-unneeded ${program}
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot strip ${program}")
  endif()
endforeach()
message(STATUS "staged: ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
