# The programs' versions, the install and the Debian package.
include(GNUInstallDirs)

set(SCRIBLET_VERSION 1.0)
target_compile_definitions(pelmorix PRIVATE
  PELMORIX_VERSION="${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}")
target_compile_definitions(scriblet PRIVATE SCRIBLET_VERSION="${SCRIBLET_VERSION}")

install(TARGETS pelmorix scriblet RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual pages go in compressed, as Debian has them.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(man_pages)
foreach(page pelmorix.1 scriblet.1)
  set(source ${PROJECT_SOURCE_DIR}/man/${page})
  set(compressed ${PROJECT_BINARY_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${compressed}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
                     COMMAND ${GZIP_PROGRAM} -9nc ${source} > ${compressed}
                     DEPENDS ${source} VERBATIM)
  list(APPEND man_pages ${compressed})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${man_pages})
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pelmorix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Pelmorix team")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Pelmorix team")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keyboard-driven menu shell for a BBS operator, with its notepad")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "keyboard-driven menu shell for a BBS operator, with its notepad
 pelmorix paints an 80 x 25 colour text screen with a menu bar and pull-down
 menus from which the operator of a bulletin board system starts the BBS
 utilities, up to ten programs of his own, an editor, a command shell and the
 companion notepad scriblet. Before each program it swaps its own memory out
 to emulated expanded memory or a swap file, and brings the screen back
 exactly afterwards. Both programs run in any terminal.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
