# End-to-end tests of the shell's menus.
pelmorix_e2e_test(e2e_shell_menus test_shell_menus.py
                  ARGS $<TARGET_FILE:pelmorix>)
