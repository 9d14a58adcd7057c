# End-to-end tests of the notepad, alone and from the shell.
pelmorix_e2e_test(e2e_notepad test_notepad.py
                  ARGS $<TARGET_FILE:scriblet> $<TARGET_FILE:pelmorix>)
