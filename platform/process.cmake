# Child processes, environment, expanded memory and the memory arena.
