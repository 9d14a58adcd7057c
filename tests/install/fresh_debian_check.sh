#!/usr/bin/env bash
# The package on a fresh Debian 12, by hand (as root; not run by the test command):
#   fresh_debian_check.sh <package.deb> <root-dir> [<ssh-port>]
#
# Makes <root-dir> with debootstrap (minbase) unless it holds a system already,
# and prints the figures of the set-up: packages and sizes that
# install-deps.sh run and test would install there. Then installs the package
# with apt and checks that /etc/shells lists the shell; starts the chroot's sshd
# on 127.0.0.1:<ssh-port> (2222) and logs in over ssh as a menu account whose
# shell is pelmorix, and as one whose sshd forces the example node script: both
# land in Pelmorix, and "ssh host ls" runs nothing for either. Then the node kit,
# copied out of the examples, starts two nodes in one directory in tmux; and a
# purge leaves the system as it was before the install, /etc/shells too. Each
# stage's time is printed after it. Everything started is stopped and the mounts
# undone on the way out; the root stays for a second run (rm -rf it afterwards).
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
  in_root su - sysop -s /bin/sh -c 'tmux kill-server' >/dev/null 2>&1 || true
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount "${mounted[i]}" || true; done
  rm -rf "$scratch"
}
scratch=$(mktemp -d)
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
echo "apt install: $((SECONDS - start)) s, $(du -k "$deb" | cut -f1) KiB package, Installed-Size $(dpkg-deb -f "$deb" Installed-Size) KiB"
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
  tmux -L pelmorix-check new-session -d -s "$session" -x 80 -y 25 \
    "${ssh_to[@]}" -t "$user@127.0.0.1"
  for _ in $(seq 100); do
    tmux -L pelmorix-check capture-pane -p -t "$session" | grep -q "Wc-Utils" && break
    sleep 0.2
  done
  screen=$(tmux -L pelmorix-check capture-pane -p -t "$session")
  grep -q "Wc-Utils" <<<"$screen" || fail "ssh $user@host did not reach the menu: $screen"
  echo "ssh $user@host: $(sed -n 1p <<<"$screen" | tr -s ' ')"
  tmux -L pelmorix-check send-keys -t "$session" q
  sleep 1
done
[ -z "$(shells_in_root)" ] || fail "a shell of the logins is still running"
tmux -L pelmorix-check kill-server 2>/dev/null || true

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
