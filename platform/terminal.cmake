# Terminal, keyboard and clock on the host.
find_package(PkgConfig REQUIRED)
pkg_check_modules(NCURSESW REQUIRED IMPORTED_TARGET GLOBAL ncursesw)

# Plain logic: the key decoder and how the page looks on a terminal.
target_sources(pelmorix_platform PRIVATE key_decoder.cpp terminal_look.cpp)

target_sources(pelmorix_host PRIVATE curses_console.cpp host_clock.cpp host_program.cpp)
target_link_libraries(pelmorix_host PRIVATE PkgConfig::NCURSESW)
