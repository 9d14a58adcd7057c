# End-to-end tests in a directory that several users share.
pelmorix_e2e_test(e2e_shared_directory test_shared_directory.py
                  ARGS $<TARGET_FILE:scriblet> $<TARGET_FILE:pelmorix>)
