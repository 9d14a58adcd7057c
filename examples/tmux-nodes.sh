#!/bin/sh
# Starts <count> nodes of the board, each in a window of its own of one tmux
# session at 80 x 25: tmux-nodes.sh <count> [<session>]
#
# Node n runs node-start.sh n (the copy beside this script) in BBS_DIR, which
# it passes on. Attach with:  tmux attach -t bbs   (Ctrl-B n for the next node)
set -eu
usage() {
  echo "usage: $(basename "$0") <count> [<session>]   (count 1-99)" >&2
  exit 2
}
if [ $# -lt 1 ] || [ $# -gt 2 ]; then usage; fi
count=$1 session=${2:-bbs}
case $count in '' | *[!0-9]* | 0 | 0* | ???*) usage ;; esac
case $session in '' | *[!A-Za-z0-9_-]*) usage ;; esac

here=$(cd "$(dirname "$0")" && pwd)
board=${BBS_DIR:-/srv/bbs}
if [ ! -d "$board" ]; then
  echo "$(basename "$0"): the board's directory $board is not there (set BBS_DIR)" >&2
  exit 1
fi
node=1
while [ "$node" -le "$count" ]; do
  if [ "$node" -eq 1 ]; then
    tmux new-session -d -s "$session" -n node1 -x 80 -y 25 \
      env BBS_DIR="$board" "$here/node-start.sh" 1
    tmux set-option -t "$session" default-size 80x25
  else
    tmux new-window -d -t "$session:" -n "node$node" \
      env BBS_DIR="$board" "$here/node-start.sh" "$node"
  fi
  # Each window stays 80 x 25 whatever size the attaching terminal has.
  tmux set-option -w -t "$session:node$node" window-size manual
  node=$((node + 1))
done
echo "$count node(s) started in tmux session $session; attach with: tmux attach -t $session"
