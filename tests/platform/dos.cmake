# Tests of the dos area.
