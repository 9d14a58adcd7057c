# End-to-end test of the terminal given back after a child that leaves it in a mess.
if(Python3_FOUND AND TMUX_PROGRAM)
  add_test(NAME e2e_child_terminal
           COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/test_child_terminal.py
                   $<TARGET_FILE:pelmorix>)
  set_tests_properties(e2e_child_terminal PROPERTIES LABELS e2e TIMEOUT 120)
endif()
