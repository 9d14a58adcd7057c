# End-to-end: changes that wait for another node's lock (a stopped holder, Esc,
# planted lock names, end requests), with real nodes side by side.
if(Python3_FOUND AND TMUX_PROGRAM)
  add_test(NAME e2e_lock_waits
           COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/test_lock_waits.py
                   $<TARGET_FILE:pelmorix> $<TARGET_FILE:scriblet> $<TARGET_FILE:slow_sync>)
  set_tests_properties(e2e_lock_waits PROPERTIES LABELS e2e TIMEOUT 300)
endif()
