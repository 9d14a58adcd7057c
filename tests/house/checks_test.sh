#!/usr/bin/env bash
# The house's checks refuse what they are for: each runs on a copy of the tree
# with one violation planted, and must fail naming the file; on the clean copy it
# must pass. checks_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$(cd "${1:?usage: checks_test.sh SOURCE_DIR}" && pwd)
# The checks read the tracked files: outside a git work tree there are none.
if ! git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "skipped: $source_dir is not a git work tree"
  exit 77
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# A fresh copy of the tracked files, as a git work tree of its own.
copy_tree() {
  rm -rf "$scratch/tree"
  mkdir -p "$scratch/tree"
  (cd "$source_dir" && git ls-files -z | xargs -0 cp --parents -t "$scratch/tree")
  git -C "$scratch/tree" init -q
  git -C "$scratch/tree" add -A
}

# expect CHECK FILE TEXT: with TEXT appended to FILE, CHECK fails and names FILE.
expect() {
  local check=$1 file=$2 text=$3 output
  copy_tree
  if ! "$scratch/tree/scripts/$check" >/dev/null 2>&1; then
    echo "FAIL: $check fails on the clean tree"
    failures=$((failures + 1))
    return
  fi
  printf '%s\n' "$text" >>"$scratch/tree/$file"
  git -C "$scratch/tree" add -A
  if output=$("$scratch/tree/scripts/$check" 2>&1); then
    echo "FAIL: $check passed with '$text' in $file"
    failures=$((failures + 1))
  elif ! grep -qF "$file" <<<"$output"; then
    echo "FAIL: $check failed without naming $file: $output"
    failures=$((failures + 1))
  else
    echo "ok: $check refuses '$text' in $file"
  fi
}

expect check-layers.sh platform/video/cp437.cpp '#include "platform/terminal/curses_console.h"'
expect check-layers.sh notepad/notepad.cpp '#include "shell/shell.h"'
expect check-layers.sh shell/shell.cpp '#include "platform/doubles/scripted_console.h"'
expect check-host-includes.sh screen/window.cpp '#include <poll.h>'
expect check-host-includes.sh platform/dos/dos_names.cpp '#include <langinfo.h>'
expect check-format.sh screen/date_time.cpp 'int  badly =1;'
# shellcheck disable=SC2016 # the planted line must hold the unquoted expansion
expect check-shell.sh scripts/build.sh 'echo $dir'

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) did not hold"
  exit 1
fi
