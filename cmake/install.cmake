# The programs' versions, the install and the Debian package.
include(GNUInstallDirs)

# One version, project()'s, for both programs' --version, the package, its
# changelog and the manual pages.
target_compile_definitions(pelmorix PRIVATE PELMORIX_VERSION="${PROJECT_VERSION}")
target_compile_definitions(scriblet PRIVATE SCRIBLET_VERSION="${PROJECT_VERSION}")

# The date of the changelog's entry dates the manual pages and the demo's note,
# so that the package comes out the same from the same source.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog.in changelog_trailer REGEX "^ -- " LIMIT_COUNT 1)
string(REGEX REPLACE "^ -- .*  " "" changelog_date "${changelog_trailer}")
find_program(DATE_PROGRAM date REQUIRED)
execute_process(COMMAND ${DATE_PROGRAM} -u -d "${changelog_date}" +%Y-%m-%d
                OUTPUT_VARIABLE PELMORIX_DATE OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${DATE_PROGRAM} -u -d "${changelog_date}" +%s
                OUTPUT_VARIABLE PELMORIX_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)

# The maintainer named in the package and its changelog.
set(PELMORIX_MAINTAINER "Pelmorix team <team@pelmorix.invalid>" CACHE STRING
    "Maintainer of the Debian package: name <address>")

# Both programs in one directory: the shell finds the notepad beside itself.
install(TARGETS pelmorix scriblet RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual pages and the changelog go in compressed, as Debian has them.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(doc_dir ${PROJECT_BINARY_DIR}/doc)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${doc_dir}/changelog @ONLY)
set(compressed_files)
foreach(page pelmorix.1 scriblet.1)
  set(source ${PROJECT_BINARY_DIR}/man/${page})
  configure_file(${PROJECT_SOURCE_DIR}/man/${page} ${source} @ONLY)
  set(compressed ${PROJECT_BINARY_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${compressed}
                     COMMAND ${GZIP_PROGRAM} -9nc ${source} > ${compressed}
                     DEPENDS ${source} VERBATIM)
  list(APPEND compressed_files ${compressed})
  install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
add_custom_command(OUTPUT ${doc_dir}/changelog.gz
                   COMMAND ${GZIP_PROGRAM} -9nc ${doc_dir}/changelog > ${doc_dir}/changelog.gz
                   DEPENDS ${doc_dir}/changelog VERBATIM)
list(APPEND compressed_files ${doc_dir}/changelog.gz)
add_custom_target(man_pages ALL DEPENDS ${compressed_files})

# The examples: the demo directory laid out by make-demo.sh (without the link to
# a notepad: the installed shell finds its own), and the script itself. The
# note's stamp is the changelog's date, so the package comes out the same.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(examples_dir ${PROJECT_BINARY_DIR}/examples)
add_custom_command(OUTPUT ${examples_dir}/demo/pelmorix.dat
                   COMMAND ${CMAKE_COMMAND} -E rm -rf ${examples_dir}
                   COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${PELMORIX_DATE_EPOCH}
                           ${PROJECT_SOURCE_DIR}/scripts/make-demo.sh ${examples_dir}/demo
                   COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/scripts/make-demo.sh
                           ${examples_dir}/make-demo.sh
                   DEPENDS ${PROJECT_SOURCE_DIR}/scripts/make-demo.sh VERBATIM)
add_custom_target(examples ALL DEPENDS ${examples_dir}/demo/pelmorix.dat)

install(FILES README.md ${PROJECT_SOURCE_DIR}/packaging/copyright ${doc_dir}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${examples_dir}/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
        USE_SOURCE_PERMISSIONS)
# The node kit and the other examples kept in the source, beside the demo.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
        USE_SOURCE_PERMISSIONS)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pelmorix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${PELMORIX_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PELMORIX_MAINTAINER}")
# CPack puts the summary on the Description line and indents every line of the
# long description by one blank, so these lines have none of their own.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keyboard-driven menu shell for a BBS operator, with its notepad")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "pelmorix paints an 80 x 25 colour text screen with a menu bar and pull-down
menus from which the operator of a bulletin board system starts the BBS
utilities, up to ten programs of his own, an editor, a command shell and the
companion notepad scriblet. Before each program it swaps its own memory out
to emulated expanded memory or a swap file, and brings the screen back
exactly afterwards. Both programs run in any terminal.")
# The example DOS runner starts DOSBox.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS dosbox)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# /etc/shells gets the shell on configure and loses it on removal.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/postinst
                                       ${PROJECT_SOURCE_DIR}/packaging/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
# After the strip: the sections Debian's own packaging removes as well.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/strip_package.cmake)
set(CPACK_PELMORIX_STRIP ${CMAKE_STRIP})
include(CPack)
