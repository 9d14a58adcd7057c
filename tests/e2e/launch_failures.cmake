# End-to-end tests of launches that fail, of the DOS runner and of the command shell.
if(Python3_FOUND AND TMUX_PROGRAM)
  add_test(NAME e2e_launch_failures
           COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/test_launch_failures.py
                   $<TARGET_FILE:pelmorix> ${PROJECT_SOURCE_DIR}/examples/dosbox-runner)
  set_tests_properties(e2e_launch_failures PROPERTIES LABELS e2e TIMEOUT 300)
endif()
