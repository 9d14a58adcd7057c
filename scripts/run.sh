#!/usr/bin/env bash
# Builds the programs and starts the shell.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh" "$top/build" -DPELMORIX_TESTS=OFF
exec "$top/build/shell/pelmorix"
