# End-to-end tests of names crossing to the host in the locale's encoding, and of
# the launch log; one test a class, so that they run side by side.
foreach(class NamesTest LaunchLogTest)
  pelmorix_e2e_test(e2e_host_names_${class} test_host_names.py
                    ARGS $<TARGET_FILE:pelmorix> ${class})
endforeach()
