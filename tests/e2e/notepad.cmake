# End-to-end tests of the notepad, alone and from the shell.
if(Python3_FOUND AND TMUX_PROGRAM)
  add_test(NAME e2e_notepad
           COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/test_notepad.py
                   $<TARGET_FILE:scriblet> $<TARGET_FILE:pelmorix>)
  set_tests_properties(e2e_notepad PROPERTIES LABELS e2e TIMEOUT 300)
endif()
