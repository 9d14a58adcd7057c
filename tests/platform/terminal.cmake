# Tests of the terminal area.
add_executable(terminal_tests key_decoder_test.cpp screen_writer_test.cpp terminal_look_test.cpp)
# The key decoder's table is checked against the terminfo entries themselves.
target_link_libraries(terminal_tests PRIVATE pelmorix_platform PkgConfig::NCURSESW GTest::gtest_main)
gtest_discover_tests(terminal_tests)

# The keyboard's fuzz targets, built with clang into a build directory of their own.
option(PELMORIX_FUZZ "Build the libFuzzer targets (needs clang)" OFF)
if(PELMORIX_FUZZ)
  add_subdirectory(${PROJECT_SOURCE_DIR}/tests/fuzz ${CMAKE_BINARY_DIR}/tests/fuzz)
endif()
