# End-to-end tests of the ways out that are no key: signals, faults, a hang-up while
# a child runs, a terminal that takes no output, a file-size limit.
if(Python3_FOUND AND TMUX_PROGRAM)
  add_test(NAME e2e_ways_out
           COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/test_ways_out.py
                   $<TARGET_FILE:pelmorix> $<TARGET_FILE:scriblet>)
  set_tests_properties(e2e_ways_out PROPERTIES LABELS e2e TIMEOUT 300)
endif()
