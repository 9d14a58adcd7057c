# End-to-end tests with real users of one group, made and removed by the test.
if(Python3_FOUND AND TMUX_PROGRAM)
  add_test(NAME e2e_group_users
           COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/test_group_users.py
                   $<TARGET_FILE:pelmorix> $<TARGET_FILE:scriblet>)
  set_tests_properties(e2e_group_users PROPERTIES LABELS e2e TIMEOUT 300)
endif()
