#!/usr/bin/env bash
# Makes a ready demo directory for the shell: make-demo.sh <demo-dir> [<scriblet>]
#
#   <demo-dir>/           the shell's directory: stand-ins for the nine BBS
#                         utilities, scriblet.exe (a link to the notepad, when
#                         <scriblet> is given), pelmorix.dat (four user menu
#                         items), pelmorix.edt (the editor) and pelmorix.msg
#                         (one note)
#   <demo-dir>/TOOLS/     the programs of the user menu
#   <demo-dir>/EDITOR/    the editor, edit.exe, and a file to open with it
#
# The data files name their directories on drive D:, which the run command maps
# to <demo-dir> (PELMORIX_DRIVES=D=<demo-dir>), so they do not depend on where
# the demo lies. The programs are rewritten on every run; the data files only
# when they are missing, so that what was changed from the menus stays. Without
# <scriblet> the shell starts the notepad installed beside it.
#
# Then start the shell in it:  cd <demo-dir> && PELMORIX_DRIVES="D=$PWD" pelmorix
set -euo pipefail
if [ $# -lt 1 ] || [ $# -gt 2 ] || [ "$1" = -h ] || [ "$1" = --help ]; then
  echo "usage: $(basename "$0") <demo-dir> [<scriblet>]" >&2
  exit 2
fi
demo=$1
scriblet=${2:+$(realpath "$2")}
mkdir -p "$demo/TOOLS" "$demo/EDITOR"

# A stand-in program: clears the screen, says what it is and what it was given,
# runs the extra shell lines given, and waits for Enter.
stub() {
  local file=$1 title=${2//\'/\'\\\'\'} extra=${3:-} name
  name=$(basename "$file")
  cat >"$file" <<STUB
#!/bin/sh
# Pelmorix demo: a stand-in for $name.
clear
printf '%s\n%s\n\n' '$name - $title' 'A stand-in made by the Pelmorix demo.'
printf 'Arguments (%d):' "\$#"
for argument in "\$@"; do printf ' [%s]' "\$argument"; done
printf '\nDirectory: %s\n' "\$(pwd)"
$extra
printf '\nPress Enter to go back to Pelmorix. '
read -r answer
STUB
  chmod 755 "$file"
}

stub "$demo/makewild.exe" "the Makewild and Makewild /Ro lines of Wc-Utils"
stub "$demo/wcfile.exe" "the WcFile line of Wc-Utils"
stub "$demo/wcmodem.exe" "the WcmOdem line of Wc-Utils"
stub "$demo/wcpro.exe" "the WcPro line of Wc-Utils, with the parameter typed"
stub "$demo/mkwctext.exe" "the MKwctext line of Wc-Utils"
stub "$demo/makeques.exe" "the MakeQues line of Wc-Utils"
stub "$demo/wildcat.exe" "the Wildcat local line of Wc-Utils" \
  "printf 'Node %s, port %s (from the environment the shell was started with)\n' \"\${Wcnodeid:-unset}\" \"\${Wcportid:-unset}\""
stub "$demo/wcrepair.exe" "the WcrEpair line of Wc-Utils"
stub "$demo/wcrenum.exe" "the WcreNum line of Wc-Utils, with the parameter typed"
[ -z "$scriblet" ] || ln -sfn "$scriblet" "$demo/scriblet.exe"

stub "$demo/TOOLS/nodes.exe" "node status" \
  "printf '\nNode  Status    Caller\n   1  waiting   -\n   2  on-line   Sam Operator\n   4  local     (you)\n'"
stub "$demo/TOOLS/callers.exe" "the callers of today" \
  "printf '\n09:12  Sam Operator      12 min\n10:40  Alex Newcomer      3 min\n'"
stub "$demo/TOOLS/diskfree.exe" "free disk space" "printf '\n'; df -h . 2>&1"
stub "$demo/TOOLS/tosser.exe" "mail tosser"

# The editor: the user's own when there is one, else nano or vi, else a pager.
cat >"$demo/EDITOR/edit.exe" <<'EDIT'
#!/bin/sh
# Pelmorix demo: the editor of Editor / Use Editor. Opens its argument (a name
# relative to this directory; README.TXT when none is given).
file=${1:-README.TXT}
for editor in "${VISUAL:-}" "${EDITOR:-}" nano vim vi; do
  if [ -n "$editor" ] && command -v "$editor" >/dev/null 2>&1; then exec "$editor" "$file"; fi
done
clear
more "$file"
printf '\nPress Enter to go back to Pelmorix. '
read -r answer
EDIT
chmod 755 "$demo/EDITOR/edit.exe"
[ -e "$demo/EDITOR/README.TXT" ] || cat >"$demo/EDITOR/README.TXT" <<'TEXT'
Pelmorix demo
=============

This file was opened by Editor / Use Editor: the editor defined in pelmorix.edt
(D:\EDITOR, edit.exe) runs in its own directory with the parameter you typed
(README.TXT when you typed none). Quit the editor to go back to Pelmorix.

Things to try:
  Wc-Utils   every line starts a stand-in utility that shows its arguments
  UserMenu   four programs of your own, from pelmorix.dat
  Editor     add, edit and list the user menu items; define and use the editor
  System     a command shell (type exit), the notepad, help, date and time
TEXT

# The data files, byte for byte as the programs read them.
python3 - "$demo" <<'PYTHON'
import os
import struct
import sys
import time

demo = sys.argv[1]


def field(text, capacity):
    data = text.encode("cp437")[:capacity]
    return bytes([len(data)]) + data.ljust(capacity, b"\0")


def write_new(name, data):
    path = os.path.join(demo, name)
    if not os.path.exists(path):
        with open(path, "wb") as f:
            f.write(data)


# pelmorix.dat: 113-byte records; record 0 holds the count at bytes 1 and 2.
items = [
    ("D:\\TOOLS", "nodes.exe", "", "Node status"),
    ("D:\\TOOLS", "callers.exe", "TODAY", "Caller log"),
    ("D:\\TOOLS", "diskfree.exe", "", "Disk space"),
    ("D:\\TOOLS", "tosser.exe", "/IN /OUT", "Toss mail"),
]
records = [b"\0" + struct.pack("<h", len(items)) + bytes(110)]
for path, exe, parameter, name in items:
    records.append(b"\0" + field(path, 64) + field(exe, 12) + field(parameter, 17) + field(name, 15))
assert all(len(r) == 113 for r in records)
write_new("pelmorix.dat", b"".join(records))

# pelmorix.edt: the editor's directory and program, each line ended by CR LF.
write_new("pelmorix.edt", b"D:\\EDITOR\r\nedit.exe\r\n")

# pelmorix.msg: 312-byte records; one note to read, stamped now, or at
# SOURCE_DATE_EPOCH for a build that must come out the same each time.
now = time.localtime(int(os.environ.get("SOURCE_DATE_EPOCH", time.time())))
date = time.strftime("%A ", now) + time.strftime("%m/%d/%y", now)
note = (b"\0" + field("Welcome to the demo. Enter adds a note, Delete removes them all.", 255)
        + field(date, 17) + field("Welcome", 25) + field(time.strftime("%H:%M:%S", now), 10))
header = b"\0" + struct.pack("<h", 1) + bytes(309)
assert len(note) == len(header) == 312
write_new("pelmorix.msg", header + note)
PYTHON
