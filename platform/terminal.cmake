# Terminal, keyboard and clock on the host.
