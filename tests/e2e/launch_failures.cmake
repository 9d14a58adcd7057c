# End-to-end tests of launches that fail, of the DOS runner and of the command shell.
pelmorix_e2e_test(e2e_launch_failures test_launch_failures.py
                  ARGS $<TARGET_FILE:pelmorix> ${PROJECT_SOURCE_DIR}/examples/dosbox-runner)
