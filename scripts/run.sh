#!/usr/bin/env bash
# Builds the programs and starts the shell in a ready demo directory,
# build-run/demo, with stand-ins for the BBS utilities, a user menu, an editor
# and the notepad (scripts/make-demo.sh).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh" run
"$top/scripts/build.sh" "$top/build-run" -DPELMORIX_TESTS=OFF
demo=$top/build-run/demo
"$top/scripts/make-demo.sh" "$demo" "$top/build-run/notepad/scriblet"
cd "$demo"
# Drive D: is the demo directory; the node and port are what a start-up script
# would set for the utilities.
export PELMORIX_DRIVES="${PELMORIX_DRIVES:+$PELMORIX_DRIVES;}D=$demo"
export Wcnodeid=${Wcnodeid:-4} Wcportid=${Wcportid:-0}
exec "$top/build-run/shell/pelmorix"
