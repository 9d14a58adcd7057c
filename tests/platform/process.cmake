# Tests of the process area.
add_executable(process_tests
  arena_test.cpp
  dos_environment_test.cpp
  emulated_ems_test.cpp
  host_process_test.cpp
  vectors_test.cpp
)
target_link_libraries(process_tests PRIVATE pelmorix_host pelmorix_platform_doubles GTest::gtest_main)
gtest_discover_tests(process_tests)
