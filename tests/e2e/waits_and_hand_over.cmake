# End-to-end: pauses that only wait, keys typed ahead, the page shown before a slow
# file call, and the terminal taken back after a child.
add_library(slow_sync MODULE slow_sync.cpp)
target_link_libraries(slow_sync PRIVATE ${CMAKE_DL_LIBS})
if(Python3_FOUND AND TMUX_PROGRAM)
  add_test(NAME e2e_waits_and_hand_over
           COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/test_waits_and_hand_over.py
                   $<TARGET_FILE:pelmorix> $<TARGET_FILE:scriblet> $<TARGET_FILE:slow_sync>)
  set_tests_properties(e2e_waits_and_hand_over PROPERTIES LABELS e2e TIMEOUT 300)
endif()
