# End-to-end signal matrix of the shell and the notepad.
if(Python3_FOUND AND TMUX_PROGRAM)
  add_test(NAME e2e_signals
           COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/test_signals.py
                   $<TARGET_FILE:pelmorix> $<TARGET_FILE:scriblet>)
  set_tests_properties(e2e_signals PROPERTIES LABELS e2e TIMEOUT 300)
endif()
