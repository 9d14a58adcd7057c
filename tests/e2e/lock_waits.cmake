# End-to-end: changes that wait for another node's lock (a stopped holder, Esc,
# planted lock names, end requests), with real nodes side by side.
pelmorix_e2e_test(e2e_lock_waits test_lock_waits.py
                  ARGS $<TARGET_FILE:pelmorix> $<TARGET_FILE:scriblet> $<TARGET_FILE:slow_sync>)
