"""Names and command lines that cross to the host in the locale's encoding, and the
launch log: the real pelmorix in tmux at 80 x 25, typed at as a sysop would, with a
child made by the test that writes down its directory and its arguments' bytes."""

import getpass
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pty_session import PtySession  # noqa: E402
from test_nodes import bar_ready  # noqa: E402
from tmux_screen import TmuxScreen  # noqa: E402

PELMORIX = None  # set from the command line

# Writes its directory, then each argument's bytes in hex, one a line, to $SHOW_OUT.
SHOW = """#!/bin/sh
{ pwd -P; for a in "$@"; do printf '%s' "$a" | od -An -tx1 | tr -d ' \\n'; echo; done; } \\
  > "$SHOW_OUT.tmp"
mv "$SHOW_OUT.tmp" "$SHOW_OUT"
"""

# A child that holds the shell's swap file until told to end.
HOLD = """#!/bin/sh
touch "$HOLD_DIR/held"
while [ ! -e "$HOLD_DIR/release" ]; do sleep 0.05; done
"""

CAFE = "caf\u00e9"


def make_program(path, text):
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, 0o755)


def dos_name(path):
    return "C:" + path.replace("/", "\\")


class HostCase(unittest.TestCase):
    def setUp(self):
        self.work = os.path.realpath(tempfile.mkdtemp(prefix="pelmorix-names-"))
        self.addCleanup(shutil.rmtree, self.work, True)
        self.shell_dir = os.path.join(self.work, "shell")
        os.makedirs(self.shell_dir)
        self.show_out = os.path.join(self.work, "show.out")

    def start(self, env=None, argv=None, cwd=None):
        settings = {"SHOW_OUT": self.show_out}
        settings.update(env or {})
        command = f"cd {sh_path(cwd or self.shell_dir)} && exec " + " ".join(
            shlex_quote(a) for a in (argv or [PELMORIX]))
        tmux = TmuxScreen(["sh", "-c", command], term=settings.pop("TERM", "tmux-256color"),
                          env=settings)
        self.addCleanup(tmux.close)
        tmux.wait_for(bar_ready, timeout=10)
        self.tmux = tmux
        return tmux

    def program_cwd(self):
        return os.readlink(f"/proc/{self.tmux.program_pid()}/cwd")

    def shown(self, timeout=5.0):
        deadline = time.monotonic() + timeout
        while not os.path.exists(self.show_out):
            if time.monotonic() > deadline:
                raise AssertionError("the child never ran")
            time.sleep(0.03)
        with open(self.show_out, "rb") as f:
            lines = f.read().split(b"\n")[:-1]
        os.remove(self.show_out)
        return lines

    def typed(self, text):
        """Types text: str as the terminal's UTF-8, bytes as they are."""
        if isinstance(text, bytes):
            self.tmux.raw(text)
        else:
            self.tmux.text_in(text)

    def add_item(self, path, exe, parameter, name):
        """Editor, Add Menu Items: the four fields typed, as a sysop does."""
        self.tmux.keys("e")
        self.tmux.wait_for(lambda s: s.cell(38, 3).bg == 2)
        self.tmux.keys("Enter")
        self.tmux.wait_for(lambda s: "trailing backslash" in s.text(19))
        self.tmux.keys("x")
        for value in (path, exe, parameter, name):
            self.typed(value)
            self.tmux.keys("Enter")
        self.tmux.wait_for(lambda s: "Add new records" not in s.all_text())
        self.tmux.keys("Escape")
        self.tmux.wait_for(lambda s: s.text(3, 36, 53) != " Add Menu Items   ")

    def run_item(self, name):
        self.tmux.keys("u")
        menu = self.tmux.wait_for(lambda s: name in s.text(3))
        self.tmux.keys("Enter")
        return menu

    def stored_item(self):
        """The first item's path and parameters as pelmorix.dat holds them."""
        with open(os.path.join(self.shell_dir, "pelmorix.dat"), "rb") as f:
            record = f.read()[113:226]
        path = record[2:2 + record[1]]
        parameter = record[80:80 + record[79]]
        return path, parameter


def shlex_quote(text):
    return "'" + text.replace("'", "'\\''") + "'"


def sh_path(path):
    """A path for sh, whatever its bytes: printf makes the ones beyond ASCII."""
    data = os.fsencode(path)
    if data.isascii():
        return shlex_quote(path)
    escaped = "".join(chr(b) if 0x20 < b < 0x7f and chr(b) not in "'\\%" else f"\\{b:03o}"
                      for b in data)
    return f"\"$(printf '{escaped}')\""


class NamesTest(HostCase):
    def check_item_run(self, directory, env, typed_path, typed_parameter, host_arguments):
        make_program(os.path.join(directory, "show"), SHOW)
        self.start(env)
        self.add_item(typed_path, "show", typed_parameter, "Show")
        # Stored as code page 437, whatever the locale.
        self.assertEqual(self.stored_item(), (dos_name(self.work).encode("cp437")
                                              + b"\\caf\x82", b"caf\x82 \x9c"))
        menu = self.run_item("Show")
        self.assertEqual(self.shown(), [os.fsencode(directory)] + host_arguments)
        self.tmux.wait_for(lambda s: s.all_text() == menu.all_text())
        self.assertEqual(self.program_cwd(), self.shell_dir)

    def test_a_utf8_locale_starts_the_item_in_its_directory_with_utf8_arguments(self):
        directory = os.path.join(self.work, CAFE)
        os.makedirs(directory)
        self.check_item_run(directory, {}, dos_name(directory), f"{CAFE} \u00a3",
                            [b"636166c3a9", b"c2a3"])

    def test_a_latin1_locale_spells_names_and_arguments_in_latin1(self):
        if shutil.which("localedef") is None or not os.path.isdir("/usr/share/i18n/locales"):
            self.skipTest("no localedef or locale sources (Debian package locales)")
        # Made for the test alone (LOCPATH): the machine's locales stay as they are.
        locales = os.path.join(self.work, "locales")
        os.makedirs(locales)
        made = subprocess.run(["localedef", "-i", "fr_FR", "-f", "ISO-8859-1",
                               os.path.join(locales, "fr_FR.ISO-8859-1")], capture_output=True)
        if not os.path.isdir(os.path.join(locales, "fr_FR.ISO-8859-1")):
            self.skipTest("localedef made no fr_FR.ISO-8859-1: " + made.stderr.decode())
        directory = os.path.join(self.work.encode(), b"caf\xe9")
        os.makedirs(directory)
        # The terminal sends Latin-1 bytes, as one in that locale does.
        self.check_item_run(os.fsdecode(directory),
                            {"LOCPATH": locales, "LANG": "fr_FR.ISO-8859-1"},
                            dos_name(self.work).encode() + b"\\caf\xe9", b"caf\xe9 \xa3",
                            [b"636166e9", b"a3"])

    def test_the_cp437_tier_takes_cp437_keys_to_the_locales_names(self):
        # An ANSI-BBS client: the page and the keys in CP437 bytes, on a raw
        # pseudo-terminal (tmux reads its output as UTF-8); the locale is UTF-8.
        directory = os.path.join(self.work, CAFE)
        os.makedirs(directory)
        make_program(os.path.join(directory, "show"), SHOW)
        session = PtySession([PELMORIX], cwd=self.shell_dir,
                             env={"TERM": "ansi-bbs", "SHOW_OUT": self.show_out})
        self.addCleanup(session.close)
        session.read_until(lambda b: b"serMenu" in b)
        session.send(b"e")
        session.send(b"\r")
        session.read_until(lambda b: b"trailing backslash" in b)
        session.send(b"x")
        for value in (dos_name(self.work).encode() + b"\\caf\x82", b"show", b"caf\x82 \x9c",
                      b"Show"):
            session.send(value + b"\r")
        session.read_until(lambda b: b"Writing 1 records." in b)
        session.settle()
        self.assertEqual(self.stored_item(), (dos_name(self.work).encode("cp437")
                                              + b"\\caf\x82", b"caf\x82 \x9c"))
        session.send(b"\x1b", pause=0.3)
        session.send(b"u")
        session.send(b"\r")
        self.assertEqual(self.shown(), [os.fsencode(directory), b"636166c3a9", b"c2a3"])
        session.settle()
        session.send(b"\x1b", pause=0.3)
        session.send(b"q")
        self.assertEqual(session.exit_code(), 0)

    def test_the_editor_directory_and_its_file_name_cross_too(self):
        editor = os.path.join(self.work, "\u00e9diteur")
        os.makedirs(editor)
        make_program(os.path.join(editor, "ed"), SHOW)
        self.start()
        self.tmux.keys("e", "Down", "Down", "Down")
        self.tmux.wait_for(lambda s: s.cell(38, 6).bg == 2)
        self.tmux.keys("Enter")
        self.tmux.wait_for(lambda s: "PATH TO EDITOR" in s.all_text())
        self.typed(dos_name(editor))
        self.tmux.keys("Enter")
        self.tmux.wait_for(lambda s: "EXENAME FOR EDITOR" in s.all_text())
        self.typed("ed")
        self.tmux.keys("Enter")
        self.tmux.wait_for(lambda s: "EXENAME" not in s.all_text() and s.cell(38, 6).bg == 2)
        self.tmux.keys("End")
        menu = self.tmux.wait_for(lambda s: s.cell(38, 7).bg == 2)
        self.tmux.keys("Enter")
        self.tmux.wait_for(lambda s: "Parameter ?" in s.all_text())
        self.typed("note-\u00e9.txt")
        self.tmux.keys("Enter")
        self.assertEqual(self.shown(), [os.fsencode(editor), b"6e6f74652dc3a92e747874"])
        self.tmux.wait_for(lambda s: s.all_text() == menu.all_text())
        self.assertEqual(self.program_cwd(), self.shell_dir)

    def test_a_directory_that_cp437_cannot_show_is_left_and_found_again(self):
        # The shell starts where no CP437 name can say: a euro sign and a Latin-1
        # byte in a UTF-8 locale. The item runs elsewhere; the shell comes back.
        start = os.path.join(self.work.encode(), "\u20ac dir".encode(), b"l\xe9gacy")
        os.makedirs(start)
        directory = os.path.join(self.work, CAFE)
        os.makedirs(directory)
        make_program(os.path.join(directory, "show"), SHOW)
        self.shell_dir = os.fsdecode(start)
        # The swap file too is made there, and named by its full DOS name after.
        self.start({"PELMORIX_EMS": "off"}, cwd=self.shell_dir)
        self.add_item(dos_name(directory), "show", "", "Show")
        menu = self.run_item("Show")
        self.assertEqual(self.shown(), [os.fsencode(directory)])
        self.tmux.wait_for(lambda s: s.all_text() == menu.all_text())
        self.assertEqual(os.fsencode(self.program_cwd()), start)
        # Typed in its escaped form, the directory is the one it names.
        make_program(os.path.join(start, b"show"), SHOW)
        self.tmux.keys("Escape")
        self.tmux.wait_for(lambda s: " 1 Show" not in s.all_text())
        escaped = dos_name(self.work) + "\\%E2%82%AC dir\\L%e9GACY"
        self.add_item(escaped, "show", "", "Here")
        self.tmux.keys("u")
        self.tmux.wait_for(lambda s: "Here" in s.text(4))
        self.tmux.keys("Down")
        self.tmux.wait_for(lambda s: s.cell(24, 4).bg == 2)
        self.tmux.keys("Enter")
        self.assertEqual(self.shown(), [start])
        self.tmux.keys("Escape")
        self.tmux.wait_for(lambda s: " 1 Show" not in s.all_text())
        self.tmux.keys("q")
        self.assertEqual(self.tmux.exit_code(), 0)
        # Both swap files went, each named by its full DOS name.
        self.assertEqual(sorted(os.listdir(start)), [b"pelmorix.dat", b"show"])
        self.assertEqual(os.listdir(directory), ["show"])


class LaunchLogTest(HostCase):
    def log_lines(self, path, count, timeout=5.0):
        deadline = time.monotonic() + timeout
        while True:
            lines = []
            if os.path.exists(path):
                with open(path, "rb") as f:
                    lines = f.read().split(b"\n")[:-1]
            if len(lines) >= count or time.monotonic() > deadline:
                return lines
            time.sleep(0.05)

    def identity(self, tmux, node):
        terminal = tmux.pane("#{pane_tty}")
        return f"user={getpass.getuser()} terminal={terminal} node={node}: ".encode()

    def test_lines_name_the_user_terminal_and_node_and_a_launch_refused_for_swap_space(self):
        log = os.path.join(self.work, "launch.log")
        make_program(os.path.join(self.shell_dir, "hold"), HOLD)
        make_program(os.path.join(self.shell_dir, "wcfile.exe"), SHOW)

        def short(text, capacity):
            return bytes([len(text)]) + text + bytes(capacity - len(text))
        with open(os.path.join(self.shell_dir, "pelmorix.dat"), "wb") as f:
            f.write(bytes([0, 1]) + bytes(111) + bytes(1) + short(b"", 64) + short(b"hold", 12)
                    + short(b"", 17) + short(b"Hold", 15))
        env = {"PELMORIX_LOG": log, "PELMORIX_EMS": "off", "HOLD_DIR": self.work}
        # Node 1 holds the directory's swap file while its child runs.
        first = self.start(dict(env, Wcnodeid="1"))
        first.keys("u", "Enter")
        deadline = time.monotonic() + 5
        while not os.path.exists(os.path.join(self.work, "held")):
            self.assertLess(time.monotonic(), deadline, "the holding child never ran")
            time.sleep(0.05)
        # Node 2 in the same directory cannot swap: refused, and logged.
        second = self.start(dict(env, Wcnodeid="2 b"))
        second.keys("w", "Down", "Down", "Enter")
        second.wait_for(lambda s: "Unable to allocate swap space" in s.all_text())
        self.log_lines(log, 1)
        open(os.path.join(self.work, "release"), "w").close()
        lines = self.log_lines(log, 2)
        self.assertEqual(len(lines), 2, lines)
        refused = lines[0].split(b"]: ", 1)[1]
        self.assertEqual(refused, self.identity(second, "2\\x20b")
                         + f'"wcfile.exe" in "{self.shell_dir}": not run, no swap space'.encode())
        ran = lines[1].split(b"]: ", 1)[1]
        self.assertTrue(ran.startswith(self.identity(first, "1")
                                       + f'"hold" found "{self.shell_dir}/hold"'.encode()), ran)

    def test_a_log_that_cannot_be_opened_is_said_before_the_screen_and_the_shell_goes_on(self):
        log = os.path.join(self.work, "missing", "launch.log")
        make_program(os.path.join(self.shell_dir, "wcfile.exe"), SHOW)
        tmux = self.start({"PELMORIX_LOG": log})
        tmux.keys("w", "Down", "Down", "Enter")
        self.assertEqual(self.shown(), [os.fsencode(self.shell_dir)])
        tmux.wait_for(lambda s: s.cell(10, 5).bg == 2)
        tmux.keys("Escape")
        tmux.wait_for(lambda s: "Makewild" not in s.all_text())
        tmux.keys("q")
        self.assertEqual(tmux.exit_code(), 0)
        self.assertFalse(os.path.exists(os.path.dirname(log)))
        # On the main screen, where it was written before the page (wrapped at 80);
        # a child clears that screen for itself, so the shell quits before any.
        tmux = self.start({"PELMORIX_LOG": log})
        tmux.keys("q")
        self.assertEqual(tmux.exit_code(), 0)
        said = "".join(tmux.capture().text(row) for row in (1, 2)).rstrip()
        self.assertEqual(said, f"pelmorix: cannot write the launch log {log}: "
                         "No such file or directory")

    def test_syslog_gets_the_same_lines_through_the_system_log(self):
        # The system log is a socket of the test's own at /dev/log, in a mount
        # namespace of the shell's own, so the machine's /dev is never touched.
        if os.geteuid() != 0 or shutil.which("unshare") is None:
            self.skipTest("needs root and unshare for a private /dev/log")
        path = os.path.join(self.work, "log.sock")
        receiver = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
        self.addCleanup(receiver.close)
        receiver.bind(path)
        receiver.settimeout(5)
        private_log = os.path.join(self.work, "private-log.sh")
        make_program(private_log, PRIVATE_DEV_LOG)
        probe = subprocess.run(["unshare", "-m", private_log, path, "true"], capture_output=True)
        if probe.returncode != 0:
            self.skipTest("no private /dev/log here: " + probe.stderr.decode().strip())
        make_program(os.path.join(self.shell_dir, "wcfile.exe"), SHOW)
        tmux = self.start({"PELMORIX_LOG": "syslog", "Wcnodeid": "5"},
                          argv=["unshare", "-m", private_log, path, PELMORIX])
        tmux.keys("w", "Down", "Down", "Enter")
        self.assertEqual(self.shown(), [os.fsencode(self.shell_dir)])
        message = receiver.recv(4096)
        # <14>: facility user, information; the log adds its time and our name.
        self.assertRegex(message, rb"^<14>\w{3} [ \d]\d \d\d:\d\d:\d\d pelmorix\[\d+\]: ")
        body = message.split(b"]: ", 1)[1]
        self.assertTrue(body.startswith(
            self.identity(tmux, "5") + f'"wcfile.exe" found "{self.shell_dir}/wcfile.exe"'
            .encode() + b" in "), body)
        self.assertRegex(body, rb": ran, exit code 0, \d+\.\d{3} s$")
        self.assertFalse(os.path.exists("/dev/log"))


# Runs a command with /dev/log bound to the socket given, in the mount namespace
# `unshare -m` made for it: /dev becomes a fresh tmpfs holding the devices the
# programs use, bound from the real one.
PRIVATE_DEV_LOG = """#!/bin/sh
set -e
sock=$1; shift
old=$(mktemp -d)
trap 'umount -l "$old" 2>/dev/null; rmdir "$old"' EXIT
mount --make-rprivate /
mount --rbind /dev "$old"
mount -t tmpfs -o mode=755 tmpfs /dev
for n in null zero tty urandom random full; do touch /dev/$n; mount --bind "$old/$n" /dev/$n; done
mkdir /dev/pts /dev/shm
mount --rbind "$old/pts" /dev/pts
mount --rbind "$old/shm" /dev/shm
ln -s /proc/self/fd /dev/fd
ln -s pts/ptmx /dev/ptmx
touch /dev/log
mount --bind "$sock" /dev/log
umount -l "$old"
rmdir "$old"
trap - EXIT
exec "$@"
"""


if __name__ == "__main__":
    PELMORIX = sys.argv.pop(1)
    unittest.main()
