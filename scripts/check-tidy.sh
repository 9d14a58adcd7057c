#!/usr/bin/env bash
# clang-tidy with the project's .clang-tidy (the naming scheme, bugprone-*,
# performance-*) over the programs and the platform, not the tests:
# check-tidy.sh BUILD_DIR, a configured build with compile_commands.json.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: check-tidy.sh BUILD_DIR}
cd "$top"
[ -f "$build/compile_commands.json" ] || { echo "check-tidy: no $build/compile_commands.json" >&2; exit 1; }
mapfile -t files < <(git ls-files 'platform/*.cpp' 'screen/*.cpp' 'shell/*.cpp' 'notepad/*.cpp')
report=$(mktemp)
trap 'rm -f "$report"' EXIT
# Files a few at a time on every core; the findings are collected and shown once.
if ! printf '%s\0' "${files[@]}" |
     xargs -0 -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet >"$report" 2>/dev/null; then
  grep -E '(warning|error):' "$report" | sort -u >&2 || true
  echo "clang-tidy: findings above (see .clang-tidy)" >&2
  exit 1
fi
echo "tidy: ${#files[@]} files clean"
