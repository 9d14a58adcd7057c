# End-to-end tests of the menu actions with stub programs.
if(Python3_FOUND AND TMUX_PROGRAM)
  add_test(NAME e2e_actions
           COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/test_actions.py
                   $<TARGET_FILE:pelmorix>)
  set_tests_properties(e2e_actions PROPERTIES LABELS e2e TIMEOUT 300)
endif()
