# End-to-end test of the terminal given back after a child that leaves it in a mess.
pelmorix_e2e_test(e2e_child_terminal test_child_terminal.py TIMEOUT 120
                  ARGS $<TARGET_FILE:pelmorix>)
