# End-to-end: the terminal left plain on every way out, a clean screen for every
# child, a cursor parked where it cannot be hidden, pauses that start once the page
# has drained; one test a class, so that they run side by side.
add_library(slow_drain MODULE slow_drain.cpp)
target_link_libraries(slow_drain PRIVATE ${CMAKE_DL_LIBS})
foreach(class QuittingTest MainScreenTest ChildScreenTest ParkedCursorTest DrainedPauseTest)
  pelmorix_e2e_test(e2e_around_the_page_${class} test_around_the_page.py
                    ARGS $<TARGET_FILE:pelmorix> $<TARGET_FILE:scriblet> $<TARGET_FILE:slow_drain> ${class})
endforeach()
