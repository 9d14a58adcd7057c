# Tests of the command-line options.
add_executable(options_tests standard_options_test.cpp)
target_link_libraries(options_tests PRIVATE pelmorix_platform GTest::gtest_main)
gtest_discover_tests(options_tests)
