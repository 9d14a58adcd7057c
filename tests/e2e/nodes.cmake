# End-to-end tests of several shells and notepads working in one directory at once.
pelmorix_e2e_test(e2e_nodes test_nodes.py
                  ARGS $<TARGET_FILE:pelmorix> $<TARGET_FILE:scriblet>)
