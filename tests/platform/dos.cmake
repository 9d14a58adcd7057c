# Tests of the dos area: real files in a temporary directory.
add_executable(dos_tests
  dos_names_test.cpp
  host_drives_test.cpp
  host_files_test.cpp
  faulty_files_test.cpp
  pascal_file_test.cpp
)
target_link_libraries(dos_tests PRIVATE pelmorix_host pelmorix_platform_doubles GTest::gtest_main)
gtest_discover_tests(dos_tests)
