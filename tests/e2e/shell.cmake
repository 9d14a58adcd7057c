# End-to-end tests of the shell's menus.
if(Python3_FOUND AND TMUX_PROGRAM)
  add_test(NAME e2e_shell_menus
           COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/test_shell_menus.py
                   $<TARGET_FILE:pelmorix>)
  set_tests_properties(e2e_shell_menus PROPERTIES LABELS e2e TIMEOUT 300)
endif()
