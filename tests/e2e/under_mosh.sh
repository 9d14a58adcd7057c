#!/bin/sh
# Runs the command under mosh on this machine: mosh-server on the loopback
# address, and mosh-client in this terminal. The server is told this terminal's
# colours, as the mosh command tells it: with 256, mosh 1.4 announces
# xterm-256color to the command, else xterm.
# usage: under_mosh.sh command [argument ...]
export LANG=C.UTF-8
# Should the client go, the server gives up after a minute rather than wait for it.
export MOSH_SERVER_NETWORK_TMOUT=60
colours=$(tput colors 2>/dev/null || echo 8)
line=$(mosh-server new -i 127.0.0.1 -c "$colours" -- "$@" 2>/dev/null | grep '^MOSH CONNECT')
port=$(echo "$line" | cut -d' ' -f3)
key=$(echo "$line" | cut -d' ' -f4)
[ -n "$port" ] || { echo "under_mosh.sh: mosh-server did not start" >&2; exit 1; }
MOSH_KEY=$key exec mosh-client 127.0.0.1 "$port"
