# Tests of the terminal area.
