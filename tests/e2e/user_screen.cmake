# End-to-end test of the user screen (Alt-F5) after a program that failed with a message.
if(Python3_FOUND AND TMUX_PROGRAM)
  add_test(NAME e2e_user_screen
           COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/test_user_screen.py
                   $<TARGET_FILE:pelmorix>)
  set_tests_properties(e2e_user_screen PROPERTIES LABELS e2e TIMEOUT 120)
endif()
