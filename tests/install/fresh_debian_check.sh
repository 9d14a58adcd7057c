#!/usr/bin/env bash
# The package on a fresh Debian 12, by hand (as root; not run by the test command):
#   fresh_debian_check.sh <package.deb> <root-dir> [<ssh-port>]
#
# Makes <root-dir> with debootstrap (minbase) unless it holds a system already,
# and prints the figures of the set-up: packages and sizes that
# install-deps.sh run and test would install there (a fresh root's on the first
# run; on a later one, less what the checks installed before). Then installs the package
# with apt and checks that /etc/shells lists the shell; starts the chroot's sshd
# on 127.0.0.1:<ssh-port> (2222) and logs in over ssh as a menu account whose
# shell is pelmorix, and as one whose sshd forces the example node script: both
# land in Pelmorix, and "ssh host ls" runs nothing for either. Then the node kit,
# copied out of the examples, starts two nodes in one directory in tmux; a DOS
# program of Wc-Utils (an MZ executable) and one of the user menu (a .COM file
# without execute permission) go to a test runner named in PELMORIX_DOS_RUNNER,
# which writes down its words, its directory and the drives; and a purge leaves
# the system as it was before the install, /etc/shells too. Each stage's time is
# printed after it. Everything started is stopped and the mounts undone on the
# way out; the root stays for a second run (rm -rf it afterwards).
set -euo pipefail
deb=$(realpath "$1") root=$2 port=${3:-2222}
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }
# Each stage's time, told as the next one begins.
stage='' stage_start=$SECONDS
say() {
  [ -z "$stage" ] || echo "   ($((SECONDS - stage_start)) s)"
  stage=$1 stage_start=$SECONDS
  echo "== $1"
}
[ "$(id -u)" -eq 0 ] || fail "run it as root"

if [ ! -x "$root/usr/bin/apt-get" ]; then
  say "debootstrap --variant=minbase bookworm $root"
  start=$SECONDS
  debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian >/dev/null
  echo "debootstrap: $((SECONDS - start)) s, $(du -sh "$root" | cut -f1)"
fi
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"; }
# The shells running inside the root (the host's, also under the same user ids,
# are not).
shells_in_root() {
  local process real_root
  real_root=$(realpath "$root")
  for process in /proc/[0-9]*; do
    [ "$(readlink "$process/root" 2>/dev/null)" = "$real_root" ] &&
      [ "$(cat "$process/comm" 2>/dev/null)" = pelmorix ] && echo "${process#/proc/}"
  done
  return 0
}
mounted=()
cleanup() {
  [ -f "$root/run/sshd.pid" ] && kill "$(cat "$root/run/sshd.pid")" 2>/dev/null
  "${host_tmux[@]}" kill-server 2>/dev/null || true
  in_root su - sysop -s /bin/sh -c 'tmux kill-server' >/dev/null 2>&1 || true
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount "${mounted[i]}" || true; done
  rm -rf "$scratch"
}
scratch=$(mktemp -d)
# The host's tmux of the ssh logins, its socket in the scratch directory: tmux
# leaves a socket of its own directory behind when its server ends.
host_tmux=(tmux -S "$scratch/tmux")
trap cleanup EXIT
for fs in proc dev dev/pts; do
  mkdir -p "$root/$fs"
  case $fs in
    proc) mount -t proc proc "$root/proc" ;;
    dev) mount --bind /dev "$root/dev" ;;
    dev/pts) mount --bind /dev/pts "$root/dev/pts" ;;
  esac
  mounted+=("$root/$fs")
done
cp /etc/resolv.conf "$root/etc/resolv.conf"

say "the set-up's figures on this system"
in_root apt-get update -qq
cp "$top/scripts/install-deps.sh" "$root/tmp/install-deps.sh"
for set in run test; do
  # shellcheck disable=SC2046  # one package a line, each a word
  report=$(in_root apt-get install --assume-no --no-install-recommends \
    $(in_root bash /tmp/install-deps.sh --print "$set") 2>&1 || true)
  echo "$set: $(grep -o '[0-9]* newly installed' <<<"$report"), $(grep -o 'Need to get [^ ]* [^ ]*' <<<"$report"), $(grep -o 'After this operation, [^ ]* [^ ]*' <<<"$report" | sed 's/After this operation, //') installed"
done

say "what the checks use: openssh-server, tmux"
DEBIAN_FRONTEND=noninteractive in_root apt-get install -y -qq --no-install-recommends \
  openssh-server openssh-client tmux procps >/dev/null
in_root useradd -m -s /bin/bash sysop 2>/dev/null || true
in_root useradd -m -s /bin/sh node 2>/dev/null || true
# A root from an earlier run that stopped half-way starts clean again.
if in_root dpkg -s pelmorix >/dev/null 2>&1; then
  in_root chsh -s /bin/bash sysop
  rm -f "$root/etc/ssh/sshd_config.d/pelmorix.conf" "$root/usr/local/bin/node-start.sh"
  rm -rf "$root/srv/bbs"
  in_root apt-get purge -y -qq pelmorix >/dev/null
fi
shells_before=$(cat "$root/etc/shells")
files_before=$(cd "$root" && find . -xdev \( -path ./var/lib/dpkg -o -path ./var/lib/apt -o -path ./var/cache \
  -o -path ./var/log -o -path ./tmp -o -path ./home -o -path ./run -o -path ./proc -o -path ./dev \) -prune -o -print | sort)

say "the package installed with apt"
cp "$deb" "$root/tmp/"
start=$SECONDS
DEBIAN_FRONTEND=noninteractive in_root apt-get install -y -qq "/tmp/$(basename "$deb")" >/dev/null
echo "apt install: $((SECONDS - start)) s, $(($(stat -c %s "$deb") / 1024)) KiB package ($(stat -c %s "$deb") bytes), Installed-Size $(dpkg-deb -f "$deb" Installed-Size) KiB"
grep -qx /usr/bin/pelmorix "$root/etc/shells" || fail "/etc/shells does not list the shell"
in_root pelmorix --version
in_root scriblet --version

say "sshd on 127.0.0.1:$port"
in_root chsh -s /usr/bin/pelmorix sysop
ssh-keygen -q -t ed25519 -N '' -f "$scratch/key"
for user in sysop node; do
  install -d -m 700 -o "$(in_root id -u "$user")" "$root/home/$user/.ssh"
  install -m 600 -o "$(in_root id -u "$user")" "$scratch/key.pub" "$root/home/$user/.ssh/authorized_keys"
done
# The forced node script: the example's, copied where the Match block names it.
install -m 755 "$root/usr/share/doc/pelmorix/examples/node-start.sh" "$root/usr/local/bin/node-start.sh"
# The board's directory is the node account's, which writes its launch log there.
install -d -o "$(in_root id -u node)" "$root/srv/bbs"
sed 's/^Match User sysop$/Match User node/' "$root/usr/share/doc/pelmorix/examples/sshd-menu-account.conf" \
  >"$root/etc/ssh/sshd_config.d/pelmorix.conf"
mkdir -p "$root/run/sshd"
in_root /usr/sbin/sshd -t || fail "sshd does not take the example Match block"
in_root /usr/sbin/sshd -p "$port" -o ListenAddress=127.0.0.1 -o PidFile=/run/sshd.pid
ssh_to=(ssh -p "$port" -i "$scratch/key" -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null
        -o LogLevel=ERROR -o BatchMode=yes)

for user in sysop node; do
  set +e
  out=$("${ssh_to[@]}" "$user@127.0.0.1" ls / 2>&1 </dev/null)
  code=$?
  set -e
  echo "ssh $user@host ls: exit $code: $out"
  [ "$code" -eq 2 ] || fail "ssh $user@host ls ended with $code"
  grep -q "^bin$\|^etc$" <<<"$out" && fail "ssh $user@host ls ran ls"
  # Nor does a copy: scp asks for the sftp subsystem, which sshd runs through
  # the shell with -c, or a forced command replaces.
  echo copied >"$scratch/file"
  scp -q -P "$port" -i "$scratch/key" -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null \
    -o LogLevel=ERROR -o BatchMode=yes "$scratch/file" "$user@127.0.0.1:copied" </dev/null 2>/dev/null &&
    fail "scp to $user@host succeeded"
  [ ! -e "$root/home/$user/copied" ] || fail "scp to $user@host made a file"
  echo "scp to $user@host: refused"
  session=login-$user
  "${host_tmux[@]}" new-session -d -s "$session" -x 80 -y 25 \
    "${ssh_to[@]}" -t "$user@127.0.0.1"
  for _ in $(seq 100); do
    "${host_tmux[@]}" capture-pane -p -t "$session" | grep -q "Wc-Utils" && break
    sleep 0.2
  done
  screen=$("${host_tmux[@]}" capture-pane -p -t "$session")
  grep -q "Wc-Utils" <<<"$screen" || fail "ssh $user@host did not reach the menu: $screen"
  echo "ssh $user@host: $(sed -n 1p <<<"$screen" | tr -s ' ')"
  "${host_tmux[@]}" send-keys -t "$session" q
  sleep 1
done
[ -z "$(shells_in_root)" ] || fail "a shell of the logins is still running"
"${host_tmux[@]}" kill-server 2>/dev/null || true

say "the node kit: two nodes in one directory"
# A fresh copy: cp -r into the kit of an earlier run would nest this one in it.
# shellcheck disable=SC2016  # expanded by sysop's shell
in_root su - sysop -s /bin/sh -c '
  rm -rf ~/kit && cp -r /usr/share/doc/pelmorix/examples ~/kit &&
  BBS_DIR=$HOME/kit/demo PELMORIX_DRIVES="D=$HOME/kit/demo" ~/kit/tmux-nodes.sh 2'
for node in 1 2; do
  for _ in $(seq 100); do
    screen=$(in_root su - sysop -s /bin/sh -c "tmux capture-pane -p -t bbs:node$node")
    grep -q "Wc-Utils" <<<"$screen" && break
    sleep 0.2
  done
  grep -q "Wc-Utils" <<<"$screen" || fail "node $node did not start: $screen"
done
# Node 2's user menu: the demo's four items, read from the copy.
in_root su - sysop -s /bin/sh -c "tmux send-keys -t bbs:node2 u"
sleep 1
screen=$(in_root su - sysop -s /bin/sh -c "tmux capture-pane -p -t bbs:node2")
grep -q "Node status" <<<"$screen" || fail "node 2's user menu is not the demo's: $screen"
[ "$(shells_in_root | wc -l)" -eq 2 ] || fail "not two nodes running: $(shells_in_root)"
echo "two nodes running in ~sysop/kit/demo, node 2's user menu holds the demo's items"
in_root su - sysop -s /bin/sh -c 'tmux kill-server'
sleep 1

say "DOS programs through a runner"
# Node 3 of the kit's board, started by the node script with a runner that writes
# down where it ran, its words one a line and the drives (into a file put in
# place whole, so that the check never reads half of it), and ends with 4.
board=/home/sysop/kit/demo
sysop_id=$(in_root id -u sysop)
cat >"$scratch/dos-runner" <<'RUNNER'
#!/bin/sh
{ pwd; for word in "$@"; do echo "[$word]"; done; echo "$PELMORIX_DRIVES"; } >/home/sysop/runner.tmp
mv /home/sysop/runner.tmp /home/sysop/runner.out
exit 4
RUNNER
install -m 755 -o "$sysop_id" "$scratch/dos-runner" "$root/home/sysop/dos-runner"
# WcFile's program: an MZ header, executable; the user menu's: a .COM file as
# copied from a DOS machine (no execute permission, its name in capitals).
printf 'MZ\x90\x00\x03\x00\x00\x00\x04\x00\x00\x00\xff\xff\x00\x00' >"$root$board/wcfile.exe"
printf '\xb4\x09\xcd\x21\xcd\x20' >"$root$board/TOOLS/TOSSER.COM"
chmod 644 "$root$board/TOOLS/TOSSER.COM"
# The user menu, one item, as pelmorix.dat holds it: 113-byte records, the first
# with the count at bytes 1 and 2; an item a flag byte and then its directory,
# program, parameter and name, each a length byte and its text padded with NULs.
field() { printf '%b%s' "\\0$(printf %03o "${#1}")" "$1"; head -c $(($2 - ${#1})) /dev/zero; }
{
  printf '\x00\x01\x00'
  head -c 110 /dev/zero
  printf '\x00'
  field 'D:\TOOLS' 64
  field tosser.com 12
  field '/IN "a b"' 17
  field 'Toss mail' 15
} >"$root$board/pelmorix.dat"
[ "$(stat -c %s "$root$board/pelmorix.dat")" -eq $((113 * 2)) ] || fail "the user menu's file is not one item"
chown "$sysop_id" "$root$board/wcfile.exe" "$root$board/TOOLS/TOSSER.COM" "$root$board/pelmorix.dat"
rm -f "$root$board/node3.log" "$root/home/sysop/runner.out"
# The setting's words: the runner and a quoted word, never given to a shell.
in_root su - sysop -s /bin/sh -c "tmux new-session -d -s dos -x 80 -y 25 env BBS_DIR=$board \
  PELMORIX_DRIVES=D=$board 'PELMORIX_DOS_RUNNER=/home/sysop/dos-runner --conf \"my file\"' \
  /home/sysop/kit/node-start.sh 3"
dos_screen() { in_root su - sysop -s /bin/sh -c "tmux capture-pane -p -t dos"; }
# What the runner wrote down, once it has (the file taken away for the next run).
runner_out() {
  local out=$root/home/sysop/runner.out
  for _ in $(seq 100); do
    [ -f "$out" ] && break
    sleep 0.2
  done
  [ -f "$out" ] || fail "the runner never ran: $(dos_screen)"
  cat "$out"
  rm "$out"
}
for _ in $(seq 100); do
  dos_screen | grep -q "Wc-Utils" && break
  sleep 0.2
done
# Wc-Utils, its third line: WcFile.
in_root su - sysop -s /bin/sh -c "tmux send-keys -t dos w Down Down Enter"
got=$(runner_out)
[ "$got" = "$board"$'\n[--conf]\n[my file]\n'"[$board/wcfile.exe]"$'\n'"C=/;D=$board" ] ||
  fail "the runner of WcFile's MZ program wrote: $got"
echo "WcFile's MZ program went to the runner in $board: $(sed -n '2,$p' <<<"$got" | paste -sd ' ')"
in_root su - sysop -s /bin/sh -c "tmux send-keys -t dos Escape"
sleep 0.5
in_root su - sysop -s /bin/sh -c "tmux send-keys -t dos u"
for _ in $(seq 50); do
  dos_screen | grep -q "Toss mail" && break
  sleep 0.2
done
in_root su - sysop -s /bin/sh -c "tmux send-keys -t dos Enter"
got=$(runner_out)
[ "$got" = "$board/TOOLS"$'\n[--conf]\n[my file]\n'"[$board/TOOLS/TOSSER.COM]"$'\n[/IN]\n[a b]\n'"C=/;D=$board" ] ||
  fail "the runner of the user menu's .COM file wrote: $got"
echo "the user menu's .COM file went to the runner in $board/TOOLS: $(sed -n '2,$p' <<<"$got" | paste -sd ' ')"
sleep 1
screen=$(dos_screen)
grep -q "Could not start" <<<"$screen" && fail "a DOS program was told as not started: $screen"
# The node's launch log names the runner, and its exit code, for both.
log=$(cat "$root$board/node3.log")
[ "$(grep -c 'through "/home/sysop/dos-runner" in .*: ran, exit code 4' <<<"$log")" -eq 2 ] ||
  fail "the launch log does not tell both runs through the runner: $log"
echo "launch log: $(sed -n 2p <<<"$log")"
# The user menu closed first: the bar's q quits.
in_root su - sysop -s /bin/sh -c "tmux send-keys -t dos Escape"
sleep 0.5
in_root su - sysop -s /bin/sh -c "tmux send-keys -t dos q"
sleep 1
[ -z "$(shells_in_root)" ] || fail "the shell of the DOS programs is still running"
in_root su - sysop -s /bin/sh -c 'tmux kill-server' 2>/dev/null || true

say "purge"
kill "$(cat "$root/run/sshd.pid")" && rm -f "$root/run/sshd.pid"
rm -f "$root/etc/ssh/sshd_config.d/pelmorix.conf" "$root/usr/local/bin/node-start.sh"
rmdir "$root/srv/bbs"
in_root chsh -s /bin/bash sysop
in_root apt-get purge -y -qq pelmorix >/dev/null
rm -f "$root/tmp/$(basename "$deb")" "$root/tmp/install-deps.sh"
[ "$(cat "$root/etc/shells")" = "$shells_before" ] || fail "/etc/shells after the purge: $(cat "$root/etc/shells")"
files_after=$(cd "$root" && find . -xdev \( -path ./var/lib/dpkg -o -path ./var/lib/apt -o -path ./var/cache \
  -o -path ./var/log -o -path ./tmp -o -path ./home -o -path ./run -o -path ./proc -o -path ./dev \) -prune -o -print | sort)
[ "$files_after" = "$files_before" ] ||
  fail "the purge left: $(comm -3 <(echo "$files_before") <(echo "$files_after"))"
[ -z "$(ls "$root"/var/lib/dpkg/info/pelmorix.* 2>/dev/null)" ] || fail "dpkg still lists pelmorix"
echo "purged: nothing of the package left, /etc/shells as before"
say "all checks passed"
echo "the whole check: $SECONDS s"
