# End-to-end test of the user screen (Alt-F5) after a program that failed with a message.
pelmorix_e2e_test(e2e_user_screen test_user_screen.py TIMEOUT 120
                  ARGS $<TARGET_FILE:pelmorix>)
