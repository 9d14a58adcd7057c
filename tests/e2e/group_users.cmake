# End-to-end tests with real users of one group, made and removed by the test.
pelmorix_e2e_test(e2e_group_users test_group_users.py
                  ARGS $<TARGET_FILE:pelmorix> $<TARGET_FILE:scriblet>)
