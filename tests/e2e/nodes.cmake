# End-to-end tests of several shells and notepads working in one directory at once.
if(Python3_FOUND AND TMUX_PROGRAM)
  add_test(NAME e2e_nodes
           COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/test_nodes.py
                   $<TARGET_FILE:pelmorix> $<TARGET_FILE:scriblet>)
  set_tests_properties(e2e_nodes PROPERTIES LABELS e2e TIMEOUT 300)
endif()
