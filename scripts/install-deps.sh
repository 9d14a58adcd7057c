#!/usr/bin/env bash
# Installs the Debian 12 packages that a command needs:
#   install-deps.sh [run | test]        run: building and running the programs
#                                       test: that and the test tool chain (the default)
#   install-deps.sh --print run | test  prints the packages, one a line, installs nothing
set -euo pipefail

# Building and running: the programs, their manual pages, the demo and the package.
run_packages=(build-essential cmake ninja-build pkg-config libncurses-dev libxxhash-dev python3)
# The test command's tools besides: test libraries, the terminals the end-to-end
# tests run in, the fuzzers' compiler, the package's checker, and the format, tidy
# and shell checks.
test_packages=(libgtest-dev libbenchmark-dev tmux clang libclang-rt-14-dev ncurses-term lintian
               luit clang-format clang-tidy shellcheck git
               locales screen mosh)

usage() {
  echo "usage: $(basename "$0") [run | test] | --print run | test" >&2
  exit 2
}
print=false
if [ "${1:-}" = --print ]; then
  print=true
  shift
  [ $# -eq 1 ] || usage
fi
[ $# -le 1 ] || usage
case ${1:-test} in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *) usage ;;
esac
if $print; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    # A system installed with a root password has no sudo: the operator runs
    # the install as root himself.
    echo "$(basename "$0"): these packages are missing: ${missing[*]}" >&2
    echo "Install them as root (for example after su -), then run this again:" >&2
    echo "  apt-get update && apt-get install --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
