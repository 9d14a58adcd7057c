# DOS files, names, drives and directories.
