#!/usr/bin/env bash
# Installs a build into a scratch prefix and packages it as a .deb: both programs
# and both manual pages land where they belong, the pages format without a
# warning, and the package holds the same files, with its name, its maintainer
# and a dependency on every package whose libraries the programs load.
# usage: install_test.sh <cmake> <cpack> <build-dir>
set -euo pipefail
cmake=$1 cpack=$2 build=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

files=(bin/pelmorix bin/scriblet share/man/man1/pelmorix.1.gz share/man/man1/scriblet.1.gz)

"$cmake" --install "$build" --prefix "$scratch/prefix" >/dev/null
for f in "${files[@]}"; do
  [ -f "$scratch/prefix/$f" ] || fail "cmake --install did not install $f"
done
for program in pelmorix scriblet; do
  [ -x "$scratch/prefix/bin/$program" ] || fail "$program is not executable"
  version=$("$scratch/prefix/bin/$program" --version </dev/null)
  grep -qx "$program [0-9]*\.[0-9]*" <<<"$version" || fail "the installed $program answers --version with: $version"
  page="$scratch/prefix/share/man/man1/$program.1.gz"
  source=$(zcat "$page")
  warnings=$(LC_ALL=C.UTF-8 groff -t -man -ww -z -Tutf8 2>&1 <<<"$source") || fail "groff failed on $page"
  [ -z "$warnings" ] || fail "$program.1: $warnings"
  grep -q "^$program \\\\- " <<<"$source" || fail "$program.1 has no NAME line for $program"
done

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/package" >/dev/null
debs=("$scratch"/package/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single .deb"
deb=${debs[0]}
contents=$(dpkg-deb -c "$deb")
for f in "${files[@]}"; do
  grep -q " \./usr/$f\$" <<<"$contents" || fail "the package lacks /usr/$f"
done
[ "$(dpkg-deb -f "$deb" Package)" = pelmorix ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Maintainer)" = "Pelmorix team" ] || fail "maintainer"
# Every shared library the programs load comes from a package the .deb depends
# on. No pipeline here ends early: with pipefail a writer cut off would fail.
depends=$(dpkg-deb -f "$deb" Depends | sed 's/ *([^)]*)//g; s/, */\n/g')
for program in pelmorix scriblet; do
  for library in $(readelf -d "$scratch/prefix/bin/$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    path=$(ldconfig -p | awk -v l="$library" '$1 == l && !found { print $NF; found = 1 }')
    [ -n "$path" ] || fail "$program needs $library, which is not installed"
    owner=$(dpkg -S "$(readlink -f "$path")" 2>/dev/null || dpkg -S "$path") || fail "no package holds $path"
    owner=${owner%%:*}
    grep -qxF "$owner" <<<"$depends" ||
      fail "Depends lacks $owner ($library): $depends"
  done
done
[ -n "$(dpkg-deb -f "$deb" Description)" ] || fail "no description"
echo "installed and packaged: $(basename "$deb")"
