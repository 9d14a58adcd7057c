#!/bin/sh
# Starts one node of the board in Pelmorix: node-start.sh <node> [<port>]
#
# The board's directory is BBS_DIR (/srv/bbs when unset): every node runs in it
# and shares its pelmorix.dat, pelmorix.edt and pelmorix.msg. The node's number
# and port reach every utility the shell starts as Wcnodeid and Wcportid (the
# port is 0, a local node, unless given). A terminal type the system cannot
# drive, or none, is taken as an ANSI-BBS client's. Each node keeps its swap
# image in expanded memory of its own, so that nodes never wait for each other's
# swap file. Copy this script, set BBS_DIR below or in the caller, and start it
# from a terminal, the tmux layout (tmux-nodes.sh) or sshd (sshd-menu-account.conf).
set -eu
usage() {
  echo "usage: $(basename "$0") <node> [<port>]   (node 1-999, port 0-99)" >&2
  exit 2
}
if [ $# -lt 1 ] || [ $# -gt 2 ]; then usage; fi
node=$1 port=${2:-0}
case $node in '' | *[!0-9]* | 0 | 0* | ????*) usage ;; esac
case $port in '' | *[!0-9]* | ???*) usage ;; esac

board=${BBS_DIR:-/srv/bbs}
cd "$board" || {
  echo "$(basename "$0"): the board's directory $board is not there" >&2
  exit 1
}
export Wcnodeid="$node" Wcportid="$port"

# Pelmorix needs a terminal type it can drive: a terminfo entry, or the
# syncterm and ansi-bbs types it knows itself.
term=$(printf '%s' "${TERM:-}" | tr '[:upper:]' '[:lower:]')
case $term in
  ansi-bbs | syncterm | syncterm-*) ;;
  '' | dumb | unknown | network | dialup) TERM=ansi-bbs ;;
  *) infocmp "$TERM" >/dev/null 2>&1 || TERM=ansi-bbs ;;
esac
export TERM

# A launch log per node, in the board's directory: why a menu line ran nothing.
export PELMORIX_LOG="${PELMORIX_LOG:-$board/node$node.log}"
exec pelmorix
