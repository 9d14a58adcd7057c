#!/usr/bin/env bash
# Builds and runs every test: the house's checks, a plain build, one under
# AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzzers. Every suite
# runs whatever failed before it; the last line sums them all as
# "N passed, N failed", and the exit code is 1 when anything failed.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# Run from CI with standard input closed: the tests and their children get an
# empty one instead of whatever file they would open first.
if ! { true <&0; } 2>/dev/null; then exec </dev/null; fi
jobs=$(nproc)
passed=0
failed=0
failures=()

# One check or run that passes or fails as a whole.
step() {
  local name=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    failures+=("$name")
    return 1
  fi
}

# A ctest run counts each of its tests; a run that reports no counts (no tests
# found, ctest itself failing) counts as one failure.
run_ctest() {
  local name=$1 log summary rc
  shift
  log=$(mktemp)
  set +e
  ctest "$@" --output-on-failure -j "$jobs" 2>&1 | tee "$log"
  rc=${PIPESTATUS[0]}
  set -e
  summary=$(sed -n 's/^[0-9]*% tests passed, \([0-9]*\) tests\? failed out of \([0-9]*\)$/\1 \2/p' "$log")
  rm -f "$log"
  if [ -z "$summary" ]; then
    failed=$((failed + 1))
    failures+=("$name: no test counts")
    return
  fi
  local bad=${summary% *} all=${summary#* }
  passed=$((passed + all - bad))
  failed=$((failed + bad))
  [ "$bad" -eq 0 ] || failures+=("$name: $bad of $all")
  if [ "$rc" -ne 0 ] && [ "$bad" -eq 0 ]; then
    failed=$((failed + 1))
    failures+=("$name: ctest exit code $rc")
  fi
}

finish() {
  for failure in "${failures[@]}"; do echo "FAILED: $failure"; done
  echo "$passed passed, $failed failed"
  if [ "$failed" -eq 0 ]; then exit 0; fi
  exit 1
}

step "install-deps.sh test" "$top/scripts/install-deps.sh" test || finish
# The house's rules (CONTRIBUTING.md): includes go down the layers, system
# headers only in the host adapters, the C++ files formatted, the scripts clean;
# clang-tidy reads the compile commands of the plain build.
step check-layers.sh "$top/scripts/check-layers.sh" || true
step check-host-includes.sh "$top/scripts/check-host-includes.sh" || true
step check-format.sh "$top/scripts/check-format.sh" || true
step check-shell.sh "$top/scripts/check-shell.sh" || true

if step "plain build" "$top/scripts/build.sh" "$top/build"; then
  step check-tidy.sh "$top/scripts/check-tidy.sh" "$top/build" || true
  run_ctest "ctest plain" --test-dir "$top/build"
fi
if step "ASan+UBSan build" "$top/scripts/build.sh" "$top/build-asan" -DPELMORIX_SANITIZE=ON; then
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    run_ctest "ctest ASan+UBSan" --test-dir "$top/build-asan" -LE e2e
fi

# --- Fuzzing -----------------------------------------------------------------
# The key decoder, line input, host names and the command line under libFuzzer,
# built with clang into build-fuzz, a bounded run each from the seed corpus; new inputs go to a scratch directory.
# The three data-file readers follow, each reading its input as a file in a scratch
# directory of its own. Each run is one test.
# shellcheck disable=SC2317  # called through step
fuzz_run() {
  local target=$1 scratch log rc
  scratch=$(mktemp -d)
  log=$(mktemp)
  set +e
  "$top/build-fuzz/tests/fuzz/${target}_fuzz" -max_total_time=10 -print_final_stats=0 \
    "$scratch" "$top/tests/fuzz/corpus/$target" >"$log" 2>&1
  rc=$?
  set -e
  if [ "$rc" -eq 0 ]; then tail -n 1 "$log"; else cat "$log"; fi
  rm -rf "$scratch" "$log"
  return "$rc"
}
if step "fuzz build" env CXX=clang++ "$top/scripts/build.sh" "$top/build-fuzz" -DPELMORIX_FUZZ=ON \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"; then
  for target in key_decoder line_input name_encoding command_line menu_file editor_file note_file; do
    step "fuzz $target" fuzz_run "$target" || true
  done
fi
finish
