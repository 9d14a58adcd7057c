#!/usr/bin/env bash
# Installs a build into a scratch prefix and packages it as a .deb: both programs,
# both manual pages and the documentation land where they belong, the pages format
# without a warning, and the package holds the same files, with its name, its
# maintainer and a dependency on every package whose libraries the programs load,
# and lintian finds no error or warning in it. Then dpkg installs the package into
# a scratch root, the installed shell runs the installed notepad from an empty
# directory, and dpkg purges it again, leaving nothing behind.
# usage: install_test.sh <cmake> <cpack> <build-dir>
set -euo pipefail
cmake=$1 cpack=$2 build=$3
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
       share/terminfo/a/ansi-bbs share/terminfo/s/syncterm)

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
  for section in OPTIONS ENVIRONMENT FILES "EXIT STATUS" EXAMPLES; do
    grep -qx "\.SH \"\?$section\"\?" <<<"$source" || fail "$program.1 has no $section section"
  done
done
# The terminal descriptions read back as the ones the programs carry.
for term in ansi-bbs syncterm; do
  description=$(infocmp -1 -A "$scratch/prefix/share/terminfo" "$term") || fail "infocmp cannot read the installed $term"
  grep -qxF $'\tcup=\\E[%i%p1%d;%p2%dH,' <<<"$description" || fail "the installed $term has no ANSI cursor addressing"
done
# The examples' programs stay runnable, the demo's data files are the programs' own.
[ -x "$scratch/prefix/share/doc/pelmorix/examples/make-demo.sh" ] || fail "make-demo.sh is not executable"
[ "$(stat -c %s "$scratch/prefix/share/doc/pelmorix/examples/demo/pelmorix.dat")" -eq $((113 * 5)) ] ||
  fail "the sample pelmorix.dat does not hold four items"

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/package" >/dev/null
debs=("$scratch"/package/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single .deb"
deb=${debs[0]}
contents=$(dpkg-deb -c "$deb")
for f in "${files[@]}"; do
  grep -q " \./usr/$f\$" <<<"$contents" || fail "the package lacks /usr/$f"
done
[ "$(dpkg-deb -f "$deb" Package)" = pelmorix ] || fail "package name"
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
# nothing that database knows of, and has no maintainer scripts to run.
root=$scratch/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
dpkg=(dpkg --root="$root" --log=/dev/null --force-depends)
[ "$(id -u)" -eq 0 ] || dpkg+=(--force-not-root)
empty_root=$(cd "$root" && find . ! -path './var/lib/dpkg*' | sort)
"${dpkg[@]}" --install "$deb" >/dev/null 2>&1 || fail "dpkg could not install the package"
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
[ -z "$(find "$root/var/lib/dpkg/info" -name 'pelmorix.*')" ] || fail "dpkg still lists files of pelmorix"
! grep -q "^Package: pelmorix$" "$root/var/lib/dpkg/status" || fail "dpkg still knows pelmorix"
echo "installed, packaged, run from the package and purged: $(basename "$deb")"
