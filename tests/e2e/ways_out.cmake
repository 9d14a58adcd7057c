# End-to-end tests of the ways out that are no key: signals, faults, a hang-up while
# a child runs, a terminal that takes no output, a file-size limit.
pelmorix_e2e_test(e2e_ways_out test_ways_out.py
                  ARGS $<TARGET_FILE:pelmorix> $<TARGET_FILE:scriblet>)
