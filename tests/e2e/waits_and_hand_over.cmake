# End-to-end: pauses that only wait, keys typed ahead, the page shown before a slow
# file call, and the terminal taken back after a child.
add_library(slow_sync MODULE slow_sync.cpp)
target_link_libraries(slow_sync PRIVATE ${CMAKE_DL_LIBS})
pelmorix_e2e_test(e2e_waits_and_hand_over test_waits_and_hand_over.py
                  ARGS $<TARGET_FILE:pelmorix> $<TARGET_FILE:scriblet> $<TARGET_FILE:slow_sync>)
