# End-to-end tests in a directory that several users share.
if(Python3_FOUND AND TMUX_PROGRAM)
  add_test(NAME e2e_shared_directory
           COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/test_shared_directory.py
                   $<TARGET_FILE:scriblet> $<TARGET_FILE:pelmorix>)
  set_tests_properties(e2e_shared_directory PROPERTIES LABELS e2e TIMEOUT 300)
endif()
