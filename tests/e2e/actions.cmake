# End-to-end tests of the menu actions with stub programs.
pelmorix_e2e_test(e2e_actions test_actions.py
                  ARGS $<TARGET_FILE:pelmorix>)
