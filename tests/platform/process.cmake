# Tests of the process area.
