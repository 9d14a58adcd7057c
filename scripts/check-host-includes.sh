#!/usr/bin/env bash
# Only the host adapters (host_* and curses_* files, and the arena and the
# emulated EMS, which map host memory) may include POSIX or curses headers; the
# programs and the plain logic reach the host through platform/ alone. Tests are
# free to use the host directly.
set -euo pipefail
cd "$(dirname "$0")/.."
pattern='^[[:space:]]*#[[:space:]]*include[[:space:]]*<(unistd\.h|sys/[^>]*|signal\.h|termios\.h|fcntl\.h|dirent\.h|n?curses[^>]*|term\.h)>'
found=$(grep -rEn --include='*.cpp' --include='*.h' "$pattern" platform screen shell notepad |
        grep -vE '^platform/[a-z]+/(host_|curses_)|^platform/memory/(arena|emulated_ems)\.' || true)
if [ -n "$found" ]; then
  echo "POSIX or curses headers outside the host adapters:" >&2
  echo "$found" >&2
  exit 1
fi
echo "host includes: only in host adapters"
