#!/usr/bin/env bash
# Installs a build into a scratch prefix and packages it as a .deb: both programs,
# both manual pages and the documentation land where they belong, the pages format
# without a warning, and the package holds the same files, with its name, its
# maintainer and a dependency on every package whose libraries the programs load,
# and lintian finds no error or warning in it; its copyright file carries the
# licence of LICENSE, and both programs, the package and the manual pages have
# the one version, the pages dated as the changelog. Then dpkg installs the
# package into a scratch root, which lists the shell in /etc/shells, the installed
# shell runs the installed notepad from an empty directory, and dpkg purges it
# again, leaving nothing behind and /etc/shells as it was.
# usage: install_test.sh <cmake> <cpack> <build-dir> <source-dir>
set -euo pipefail
cmake=$1 cpack=$2 build=$3 source=$4
here=$(cd "$(dirname "$0")" && pwd)
# Under /tmp whatever TMPDIR says: the installed notepad's DOS name must stay short.
scratch=$(mktemp -d /tmp/pelmorix-install-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

files=(bin/pelmorix bin/scriblet share/man/man1/pelmorix.1.gz share/man/man1/scriblet.1.gz
       share/doc/pelmorix/README.md share/doc/pelmorix/copyright share/doc/pelmorix/changelog.gz
       share/doc/pelmorix/examples/make-demo.sh share/doc/pelmorix/examples/demo/pelmorix.dat
       share/doc/pelmorix/examples/demo/pelmorix.edt share/doc/pelmorix/examples/demo/pelmorix.msg
       share/doc/pelmorix/examples/demo/wcfile.exe share/doc/pelmorix/examples/demo/TOOLS/nodes.exe
       share/doc/pelmorix/examples/node-start.sh share/doc/pelmorix/examples/tmux-nodes.sh
       share/doc/pelmorix/examples/sshd-menu-account.conf
       share/doc/pelmorix/examples/dosbox-runner)

"$cmake" --install "$build" --prefix "$scratch/prefix" >/dev/null
for f in "${files[@]}"; do
  [ -f "$scratch/prefix/$f" ] || fail "cmake --install did not install $f"
done
# The one version: project()'s, as the changelog's first line has it; the pages
# dated as its entry.
changelog=$(zcat "$scratch/prefix/share/doc/pelmorix/changelog.gz")
version=$(sed -n '1s/^pelmorix (\([^)]*\)) .*/\1/p' <<<"$changelog")
grep -qx "project(pelmorix VERSION $version LANGUAGES CXX)" "$source/CMakeLists.txt" ||
  fail "the changelog's version $version is not project()'s"
date=$(date -u -d "$(sed -n '/^ -- /{s/^ -- .*  //p;q}' <<<"$changelog")" +%Y-%m-%d)
for program in pelmorix scriblet; do
  [ -x "$scratch/prefix/bin/$program" ] || fail "$program is not executable"
  answer=$("$scratch/prefix/bin/$program" --version </dev/null)
  [ "$answer" = "$program $version" ] || fail "the installed $program answers --version with: $answer"
  page="$scratch/prefix/share/man/man1/$program.1.gz"
  text=$(zcat "$page")
  warnings=$(LC_ALL=C.UTF-8 groff -t -man -ww -z -Tutf8 2>&1 <<<"$text") || fail "groff failed on $page"
  [ -z "$warnings" ] || fail "$program.1: $warnings"
  grep -q "^$program \\\\- " <<<"$text" || fail "$program.1 has no NAME line for $program"
  grep -qxF ".TH ${program^^} 1 \"$date\" \"$program $version\" \"User Commands\"" <<<"$text" ||
    fail "$program.1's footer is not dated $date for version $version: $(grep '^\.TH' <<<"$text")"
  for section in OPTIONS ENVIRONMENT FILES "EXIT STATUS" EXAMPLES; do
    grep -qx "\.SH \"\?$section\"\?" <<<"$text" || fail "$program.1 has no $section section"
  done
done
grep -qx '\.SH "\?SEVERAL NODES"\?' <<<"$(zcat "$scratch/prefix/share/man/man1/pelmorix.1.gz")" ||
  fail "pelmorix.1 has no SEVERAL NODES section"
# The package's copyright file is machine-readable and holds LICENSE's terms.
copyright=$scratch/prefix/share/doc/pelmorix/copyright
[ "$(head -n 1 "$copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
  fail "the copyright file is not in the machine-readable format"
grep -qx "Copyright: [0-9]* the Pelmorix developers" "$copyright" || fail "the copyright holder"
grep -qx "License: Expat" "$copyright" || fail "the copyright file's licence is not Expat (MIT)"
[ "$(sed -n '/^ Permission/,$p' "$copyright" | sed 's/^ //; s/^\.$//')" = \
  "$(sed -n '/^Permission/,$p' "$source/LICENSE")" ] || fail "the copyright file's licence is not LICENSE's"
grep -qx "Copyright (c) [0-9]* the Pelmorix developers" "$source/LICENSE" || fail "LICENSE's holder"
# The examples' programs stay runnable, the demo's data files are the programs' own.
for script in make-demo.sh node-start.sh tmux-nodes.sh dosbox-runner; do
  [ -x "$scratch/prefix/share/doc/pelmorix/examples/$script" ] || fail "$script is not executable"
done
[ "$(stat -c %s "$scratch/prefix/share/doc/pelmorix/examples/demo/pelmorix.dat")" -eq $((113 * 5)) ] ||
  fail "the sample pelmorix.dat does not hold four items"

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/package" >/dev/null
debs=("$scratch"/package/*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then fail "cpack made no single .deb"; fi
deb=${debs[0]}
contents=$(dpkg-deb -c "$deb")
for f in "${files[@]}"; do
  grep -q " \./usr/$f\$" <<<"$contents" || fail "the package lacks /usr/$f"
done
[ "$(dpkg-deb -f "$deb" Package)" = pelmorix ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"
grep -qx "Pelmorix team <[^ >]*@[^ >]*>" <<<"$(dpkg-deb -f "$deb" Maintainer)" || fail "maintainer"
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
# Lintian leaves a scratch file of its own in TMPDIR: the scratch directory here.
findings=$(TMPDIR=$scratch lintian --fail-on error,warning "$deb" 2>&1) || fail "lintian: $findings"

# dpkg with a database of its own in the scratch root; the package depends on
# nothing that database knows of. Its maintainer scripts run outside the root
# with DPKG_ROOT set, which add-shell and remove-shell honour.
root=$scratch/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/etc"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
shells=$'# /etc/shells: valid login shells\n/bin/sh\n/usr/bin/sh\n'
printf '%s' "$shells" >"$root/etc/shells"
dpkg=(dpkg --root="$root" --log=/dev/null --force-depends --force-script-chrootless)
[ "$(id -u)" -eq 0 ] || dpkg+=(--force-not-root)
empty_root=$(cd "$root" && find . ! -path './var/lib/dpkg*' | sort)
"${dpkg[@]}" --install "$deb" >/dev/null 2>&1 || fail "dpkg could not install the package"
[ "$(cat "$root/etc/shells")" = "${shells%$'\n'}"$'\n/usr/bin/pelmorix' ] ||
  fail "/etc/shells after the install: $(cat "$root/etc/shells")"
for f in "${files[@]}"; do
  [ -f "$root/usr/$f" ] || fail "dpkg did not install /usr/$f"
done
for program in pelmorix scriblet; do
  "$root/usr/bin/$program" --version </dev/null >/dev/null || fail "the installed $program does not run"
done
mkdir "$scratch/empty"
python3 "$here/run_installed.py" "$root/usr/bin" "$scratch/empty" "$scratch/launch.log"
[ -z "$(ls -A "$scratch/empty")" ] || fail "the shell and notepad left files in their directory"

"${dpkg[@]}" --purge pelmorix >/dev/null 2>&1 || fail "dpkg could not remove the package"
left=$(cd "$root" && find . ! -path './var/lib/dpkg*' | sort)
[ "$left" = "$empty_root" ] || fail "left after the purge: $(comm -13 <(echo "$empty_root") <(echo "$left"))"
[ "$(cat "$root/etc/shells")" = "${shells%$'\n'}" ] || fail "/etc/shells after the purge: $(cat "$root/etc/shells")"
[ -z "$(find "$root/var/lib/dpkg/info" -name 'pelmorix.*')" ] || fail "dpkg still lists files of pelmorix"
! grep -q "^Package: pelmorix$" "$root/var/lib/dpkg/status" || fail "dpkg still knows pelmorix"
echo "installed, packaged, run from the package and purged: $(basename "$deb")"
