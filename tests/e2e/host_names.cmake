# End-to-end tests of names crossing to the host in the locale's encoding, and of
# the launch log; one test a class, so that they run side by side.
if(Python3_FOUND AND TMUX_PROGRAM)
  foreach(class NamesTest LaunchLogTest)
    add_test(NAME e2e_host_names_${class}
             COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/test_host_names.py
                     $<TARGET_FILE:pelmorix> ${class})
    set_tests_properties(e2e_host_names_${class} PROPERTIES LABELS e2e TIMEOUT 300)
  endforeach()
endif()
