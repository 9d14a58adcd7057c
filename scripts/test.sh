#!/usr/bin/env bash
# Builds and runs every test: a plain build, then one under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
# The house's rules: includes go down the layers, system headers only in the
# host adapters.
"$top/scripts/check-layers.sh"
"$top/scripts/check-host-includes.sh"
jobs=$(nproc)
"$top/scripts/build.sh" "$top/build"
ctest --test-dir "$top/build" --output-on-failure -j "$jobs"
"$top/scripts/build.sh" "$top/build-asan" -DPELMORIX_SANITIZE=ON
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$top/build-asan" --output-on-failure -j "$jobs" -LE e2e

# --- Fuzzing -----------------------------------------------------------------
# The key decoder, line input and cursor report under libFuzzer, built with clang into build-fuzz,
# a bounded run each from the seed corpus; new inputs go to a scratch directory.
CXX=clang++ "$top/scripts/build.sh" "$top/build-fuzz" -DPELMORIX_FUZZ=ON \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
# The three data-file readers follow, each reading its input as a file in a scratch
# directory of its own.
for target in key_decoder line_input cursor_report menu_file editor_file note_file; do
  scratch=$(mktemp -d)
  "$top/build-fuzz/tests/fuzz/${target}_fuzz" -max_total_time=10 -print_final_stats=0 \
    "$scratch" "$top/tests/fuzz/corpus/$target" 2>&1 | tail -n 1
  rm -rf "$scratch"
done
