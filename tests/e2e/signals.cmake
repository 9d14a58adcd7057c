# End-to-end signal matrix of the shell and the notepad.
pelmorix_e2e_test(e2e_signals test_signals.py
                  ARGS $<TARGET_FILE:pelmorix> $<TARGET_FILE:scriblet>)
