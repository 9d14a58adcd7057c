#!/usr/bin/env bash
# Runs shellcheck over every shell script of the project: the *.sh files, .ci/run and
# any other tracked file that starts with a shell's #! line.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t scripts < <(
  git ls-files | while IFS= read -r file; do
    case $file in
      *.sh | .ci/run) echo "$file" ;;
      *.py | *.cpp | *.h | *.md | *.txt | *.cmake | *.1 | *.in) ;;
      *) [ -f "$file" ] && head -n 1 "$file" | grep -qE '^#!.*\b(ba)?sh\b' && echo "$file" ;;
    esac
  done
)
shellcheck "${scripts[@]}"
echo "shell: ${#scripts[@]} scripts clean"
