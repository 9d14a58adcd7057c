# End-to-end: the terminal left plain on every way out, a clean screen for every
# child, a cursor parked where it cannot be hidden, pauses that start once the page
# has drained; one test a class, so that they run side by side.
add_library(slow_drain MODULE slow_drain.cpp)
target_link_libraries(slow_drain PRIVATE ${CMAKE_DL_LIBS})
if(Python3_FOUND AND TMUX_PROGRAM)
  foreach(class QuittingTest MainScreenTest ChildScreenTest ParkedCursorTest DrainedPauseTest)
    add_test(NAME e2e_around_the_page_${class}
             COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/test_around_the_page.py
                     $<TARGET_FILE:pelmorix> $<TARGET_FILE:scriblet> $<TARGET_FILE:slow_drain>
                     ${class})
    set_tests_properties(e2e_around_the_page_${class} PROPERTIES LABELS e2e TIMEOUT 300)
  endforeach()
endif()
