"""End-to-end, both programs in tmux and on a raw pseudo-terminal: what the sysop
sees around the page. On every way out the terminal is left plain (cleared in its
own colours where the page cannot be put away, the main screen's modes reset after
a messy child), every child starts on a clean screen, a cursor that cannot be
hidden is parked in the bottom right corner, and a pause after a paint starts once
the page has left for the terminal."""

import concurrent.futures
import os
import shutil
import signal
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pty_session import PtySession  # noqa: E402
from readiness import notepad_ready, wait_file  # noqa: E402
from tmux_screen import TmuxScreen  # noqa: E402

PELMORIX = SCRIBLET = SLOW_DRAIN = None  # set from the command line

# tmux set to ignore the alternate screen, as GNU screen with its defaults and mosh do.
NO_ALTERNATE_SCREEN = ("set -wg alternate-screen off",)
# tmux shows UTF-8; the CP437 terminal types then get their sequences in UTF-8.
UTF8 = {"PELMORIX_CHARSET": "utf-8"}

# What the shell runs after the program: a prompt, standing where the next output
# starts. The program's exit code is kept.
AFTER_PROGRAM = 'cd "$1" && "$2"; code=$?; printf "next$ "; exit $code'


def bar_ready(s):
    return s.text(1).startswith("      Wc-Utils") and s.text(25, 2, 4) == " F1"


def descendant(pid, name):
    """The process of that name under pid, searching down the tree."""
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/children") as f:
            for child in f.read().split():
                with open(f"/proc/{child}/comm") as comm:
                    if comm.read().strip() == name:
                        return int(child)
                found = descendant(int(child), name)
                if found:
                    return found
    return None


def plain(cell):
    return (cell.fg, cell.bg, cell.bold, cell.blink, cell.reverse, cell.underline) == (
        None, None, False, False, False, False)


def left_behind(screen):
    """The screen's text lines down to the last one with text, and the cells that
    are not plain text in the terminal's own colours, as (column, row)."""
    lines = [screen.text(r).rstrip() for r in range(1, len(screen.rows) + 1)]
    while lines and not lines[-1]:
        lines.pop()
    coloured = [(c, r) for r, row in enumerate(screen.rows, 1)
                for c, cell in enumerate(row, 1) if not plain(cell)]
    return lines, coloured


class Case(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="pelmorix-around-")
        self.addCleanup(shutil.rmtree, self.work, True)

    def script(self, name, body, directory=None):
        path = os.path.join(directory or self.work, name)
        with open(path, "w") as f:
            f.write("#!/bin/sh\n" + body)
        os.chmod(path, 0o755)
        return path

    def tmux(self, program, work=None, term="tmux-256color", env=None, options=()):
        settings = {"PELMORIX_EMS": "off"}
        settings.update(env or {})
        argv = ["env", "-u", "PELMORIX_SHELL", "sh", "-c", AFTER_PROGRAM, "sh",
                work or self.work, program]
        screen = TmuxScreen(argv, term=term, env=settings, options=options)
        self.addCleanup(screen.close)
        return screen


# The ways out, each a row: how the program is brought to its end, its exit code
# and the lines it leaves (a farewell, then the prompt).
def quit_key(tmux):
    tmux.wait_for(bar_ready, timeout=15)
    tmux.keys("q")


def esc_then_y(tmux):
    tmux.wait_for(bar_ready, timeout=15)
    tmux.keys("Escape")
    tmux.wait_for(lambda s: "Are you sure" in s.text(10))
    tmux.keys("y")


def ctrl_c(tmux):
    tmux.wait_for(bar_ready, timeout=15)
    tmux.keys("C-c")


def signalled(sig, name, ready):
    def way(tmux):
        tmux.wait_for(ready, timeout=15)
        os.kill(descendant(int(tmux.pane("#{pane_pid}")), name), sig)
    way.__name__ = signal.Signals(sig).name
    return way


def notepad_quit(tmux):
    tmux.wait_for(notepad_ready, timeout=15)
    tmux.keys("End")
    tmux.wait_for(lambda s: s.cell(31, 16).bg == 2)
    tmux.keys("Enter")


def refusal(tmux):
    """Nothing to do: the notepad refuses by itself, started without its shell."""


class QuittingTest(Case):
    """Where the page cannot be put away (no alternate screen, or one ignored), the
    screen is cleared in the terminal's own colours and what comes next starts at
    the top left; where it can, the page goes with the alternate screen."""

    ROWS = [
        # term, tmux options, program ("scriblet" with the shell's swap file),
        # way out, exit code, lines left
        ("linux", (), "pelmorix", quit_key, 0, ["next$"]),
        ("vt100", (), "pelmorix", esc_then_y, 0, ["next$"]),
        ("ansi", (), "pelmorix", ctrl_c, 255, ["^C", "Program Halted!", "Exit Code = 255",
                                               "next$"]),
        ("ansi-bbs", (), "pelmorix",
         signalled(signal.SIGTERM, "pelmorix", bar_ready), 143,
         ["Program Halted!", "Exit Code = 143", "next$"]),
        ("syncterm", (), "scriblet", notepad_quit, 1, ["Heading back to Pelmorix!", "next$"]),
        ("screen", NO_ALTERNATE_SCREEN, "pelmorix",
         signalled(signal.SIGSEGV, "pelmorix", bar_ready), 128 + signal.SIGSEGV,
         ["Segmentation fault", "next$"]),
        ("xterm-256color", NO_ALTERNATE_SCREEN, "scriblet", notepad_quit, 1,
         ["Heading back to Pelmorix!", "next$"]),
        ("xterm-256color", NO_ALTERNATE_SCREEN, "pelmorix", esc_then_y, 0, ["next$"]),
        ("ansi", (), "scriblet alone", refusal, 0,
         ["Scriblet.Exe will not run outside of Pelmorix!", "next$"]),
        # With an alternate screen the page goes with it, and nothing was there before.
        ("tmux-256color", (), "pelmorix", quit_key, 0, ["next$"]),
    ]

    def run_row(self, row):
        term, options, program, way_out, code, lines = row
        work = tempfile.mkdtemp(prefix="pelmorix-around-", dir=self.work)
        if program == "scriblet":
            open(os.path.join(work, "SWAP.$$$"), "w").close()
        path = PELMORIX if program == "pelmorix" else SCRIBLET
        tmux = TmuxScreen(
            ["env", "-u", "PELMORIX_SHELL", "sh", "-c", AFTER_PROGRAM, "sh", work, path],
            term=term, env=dict(UTF8, PELMORIX_EMS="off"), options=options)
        try:
            way_out(tmux)
            failures = []
            got = tmux.exit_code(timeout=15)
            if got != code:
                failures.append(f"exit code {got}")
            screen = tmux.settle()
            left, coloured = left_behind(screen)
            # sh's own line after a fault, with or without a core dump.
            left = [line.replace(" (core dumped)", "") for line in left]
            if left != lines:
                failures.append(f"left {left}")
            if coloured:
                failures.append(f"cells not in the terminal's colours: {coloured[:5]}...")
            cursor = (int(tmux.pane("#{cursor_x}")), int(tmux.pane("#{cursor_y}")))
            if cursor != (len("next$ "), len(lines) - 1):
                failures.append(f"cursor at {cursor}")
            before, after = tmux.stty()
            if before != after:
                failures.append("terminal modes not given back")
            return failures
        finally:
            tmux.close()

    def test_every_way_out_leaves_a_clean_screen_and_the_cursor_where_output_goes_on(self):
        with concurrent.futures.ThreadPoolExecutor(max_workers=3) as pool:
            results = list(pool.map(self.run_row, self.ROWS))
        for row, failures in zip(self.ROWS, results):
            with self.subTest(term=row[0], options=row[1], program=row[2], way=row[3].__name__):
                self.assertEqual(failures, [])


# A command that leaves the terminal in a mess: red on yellow, a scrolling region,
# auto-wrap off, insert mode and mouse reporting on, the line-drawing set in G0.
MESS = r"printf '\033[41;33m\033[5;10r\033[?7l\033[4h\033[?1000h\033(0lqqk'"


class MainScreenTest(Case):
    """After a child that left a mess, the terminal is plain on the main screen too
    once the shell has ended: what is printed next is in the default colours, in
    ASCII, on a whole scrolling screen."""

    FLAGS = {"alternate_on": "0", "insert_flag": "0", "wrap_flag": "1", "origin_flag": "0",
             "mouse_any_flag": "0", "mouse_standard_flag": "0", "scroll_region_upper": "0",
             "scroll_region_lower": "24"}

    def check(self, term, options, child_left):
        messy = self.script("messy.sh", MESS + "\ntouch ran\n")
        tmux = self.tmux(PELMORIX, term=term, env=dict(UTF8, COMSPEC=messy), options=options)
        tmux.wait_for(bar_ready, timeout=15)
        tmux.keys("s")
        tmux.wait_for(lambda s: "Shell to DOS" in s.text(3))
        tmux.keys("Enter")
        wait_file(os.path.join(self.work, "ran"), timeout=15)
        # Back from the child: the pull-down as it was, the bar's item highlighted.
        tmux.wait_for(lambda s: "Shell to DOS" in s.text(3) and s.cell(49, 1).bg == 7,
                      timeout=15)
        tmux.keys("Escape")
        tmux.wait_for(lambda s: "Shell to DOS" not in s.text(3))
        tmux.keys("q")
        self.assertEqual(tmux.exit_code(timeout=10), 0)
        screen = tmux.settle()
        lines, coloured = left_behind(screen)
        # What the child left where it ran, then the prompt in plain text after it.
        self.assertEqual(lines, [child_left + "next$"])
        self.assertEqual(coloured, [(c, 1) for c in range(1, len(child_left) + 1)])
        flags = {name: tmux.pane("#{" + name + "}") for name in self.FLAGS}
        self.assertEqual(flags, self.FLAGS)

    def test_with_the_alternate_screen(self):
        # The child ran on the main screen, which keeps what it wrote (the user
        # screen), red on yellow in the line-drawing set.
        self.check("tmux-256color", (), "\u250c\u2500\u2500\u2510")

    def test_without_it(self):
        self.check("linux", NO_ALTERNATE_SCREEN, "")

    def test_the_bytes_xterm_gets(self):
        # xterm saves the attributes and character set when the alternate screen is
        # entered and brings them back when it is left (tmux does not): they go plain
        # before the shell enters it again after the child, and the main screen's
        # modes are reset once it is left, its cursor kept (ESC 7 ... ESC 8) around
        # what homes it, the attributes after that.
        self.script("messy.sh", MESS + "\ntouch ran\n")
        shell = PtySession([PELMORIX], cwd=self.work, env={
            "TERM": "xterm-256color", "PELMORIX_EMS": "off",
            "COMSPEC": os.path.join(self.work, "messy.sh")})
        self.addCleanup(shell.close)
        shell.read_until(lambda b: b"serMenu" in b, timeout=15)
        shell.send(b"s")
        shell.read_until(lambda b: b"hell to DOS" in b)
        shell.send(b"\r")
        wait_file(os.path.join(self.work, "ran"), timeout=15)
        after_child = len(shell.output)
        shell.read_until(lambda b: b"hell to DOS" in b[after_child:], timeout=15)
        shell.send(b"\x1b", pause=0.3)
        shell.send(b"q")
        self.assertEqual(shell.exit_code(), 0)
        out = shell.output
        mess = out.rindex(b"lqqk")
        back = out.index(b"\x1b[?1049h", mess)
        self.assertIn(b"\x1b(B\x1b[m", out[mess:back], "plain before the alternate screen")
        main_screen = out[out.rindex(b"\x1b[?1049l"):]
        self.assertRegex(main_screen, rb"\x1b7\x1b\[\?6l\x1b\[1;25r\x1b8")
        for reset in (b"\x1b[4l", b"\x1b[?7h", b"\x1b[?1000l", b"\x1b(B\x1b[m"):
            self.assertIn(reset, main_screen[main_screen.index(b"\x1b8"):])


# A child that says so, in the terminal's own colours, and ends at Enter.
CHILD = """printf 'child says hello\n'
touch "$STUB_LOG/running"
dd bs=1 count=1 >/dev/null 2>&1
"""


def menu_record(directory, program, name):
    """One item of the user menu, as in pelmorix.dat."""
    def field(text, capacity):
        data = text.encode("cp437")[:capacity]
        return bytes([len(data)]) + data.ljust(capacity, b"\0")
    return b"\0" + field(directory, 64) + field(program, 12) + field("", 17) + field(name, 15)


class ChildScreenTest(Case):
    """Every child starts on a screen cleared in the terminal's own colours, with the
    cursor shown at the top left."""

    # The keys that start it from the bar, and the pull-down shown again afterwards.
    LAUNCHES = [
        ("LaunchUtility, Wc-Utils' Makewild", ["w", "Enter"], "Makewild"),
        ("LaunchProgram, Shell to DOS", ["s", "Enter"], "Shell to DOS"),
        ("LaunchProgram, Notepad", ["s", "Down", "Enter"], "Shell to DOS"),
        ("LaunchMenuItem, the user menu's first item", ["u", "Enter"], "Tool"),
    ]

    def run_launch(self, launch):
        name, keys, menu_text = launch
        # Not below the test's directory: a DOS program path has at most 63 characters.
        work = tempfile.mkdtemp(prefix="pelmorix-child-")
        self.addCleanup(shutil.rmtree, work, True)
        log = os.path.join(work, "log")
        os.makedirs(log)
        child = self.script("makewild.exe", CHILD, work)
        os.symlink(child, os.path.join(work, "scriblet.exe"))
        os.symlink(child, os.path.join(work, "tool.exe"))
        with open(os.path.join(work, "pelmorix.dat"), "wb") as f:
            f.write(b"\0\1\0".ljust(113, b"\0"))
            f.write(menu_record("C:" + work.replace("/", "\\"), "tool.exe", "Tool"))
        tmux = TmuxScreen(
            ["env", "-u", "PELMORIX_SHELL", "sh", "-c", AFTER_PROGRAM, "sh", work, PELMORIX],
            env={"PELMORIX_EMS": "off", "STUB_LOG": log, "COMSPEC": child})
        failures = []
        try:
            tmux.wait_for(bar_ready, timeout=15)
            tmux.keys(*keys[:-1])
            tmux.wait_for(lambda s: menu_text in s.all_text())
            tmux.keys(keys[-1])
            wait_file(os.path.join(log, "running"), timeout=15)
            # What the child wrote before it said so, once tmux has shown it.
            screen = tmux.wait_for(lambda s: "child says" in s.all_text())
            lines, coloured = left_behind(screen)
            if lines != ["child says hello"]:
                failures.append(f"the child's screen: {lines}")
            if coloured:
                failures.append(f"cells not in the terminal's colours: {coloured[:5]}...")
            cursor = [tmux.pane("#{" + f + "}") for f in ("cursor_x", "cursor_y", "cursor_flag")]
            if cursor != ["0", "1", "1"]:
                failures.append(f"the cursor (column, row, shown): {cursor}")
            tmux.keys("Enter")
            tmux.wait_for(lambda s: menu_text in s.all_text() and "child says" not in s.all_text(),
                          timeout=15)
            return failures
        finally:
            tmux.close()

    def test_every_launch_starts_its_child_on_a_clean_screen(self):
        with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
            results = list(pool.map(self.run_launch, self.LAUNCHES))
        for launch, failures in zip(self.LAUNCHES, results):
            with self.subTest(launch=launch[0]):
                self.assertEqual(failures, [])


NOTE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fuzz", "corpus",
                    "note_file", "one_note")


class ParkedCursorTest(Case):
    """On a terminal that cannot hide the cursor (TERM=ansi) a hidden cursor stands
    at row 25, column 80 after every paint; a shown one where the page has it."""

    def parked(self, tmux, ready):
        tmux.wait_for(lambda s: ready(s) and
                      (tmux.pane("#{cursor_x}"), tmux.pane("#{cursor_y}")) == ("79", "24"))

    def test_the_shell(self):
        tmux = self.tmux(PELMORIX, term="ansi", env=UTF8)
        self.parked(tmux, bar_ready)
        tmux.keys("w")  # a pull-down with its shadow
        self.parked(tmux, lambda s: "Makewild" in s.text(3))
        tmux.keys("Escape")
        self.parked(tmux, lambda s: "Makewild" not in s.text(3))
        tmux.keys("e")
        self.parked(tmux, lambda s: "Add" in s.all_text())
        tmux.keys("Escape")
        self.parked(tmux, lambda s: "Add" not in s.all_text())
        tmux.keys("Escape")  # the quit question shows the cursor behind it
        tmux.wait_for(lambda s: "Are you sure" in s.text(10) and
                      tmux.pane("#{cursor_x}") == str(19 + len(" Are you sure you want to quit? (Y/N) ")))
        tmux.keys("n")
        self.parked(tmux, lambda s: "Are you sure" not in s.text(10))
        tmux.keys("q")
        self.assertEqual(tmux.exit_code(), 0)

    def test_the_notepad(self):
        open(os.path.join(self.work, "SWAP.$$$"), "w").close()
        shutil.copy(NOTE, os.path.join(self.work, "pelmorix.msg"))
        tmux = self.tmux(SCRIBLET, term="ansi", env=UTF8)
        self.parked(tmux, notepad_ready)
        tmux.keys("Enter")  # Read: the note list
        self.parked(tmux, lambda s: "1 " in s.text(8))
        tmux.keys("Escape")
        self.parked(tmux, lambda s: "1 " not in s.text(8))
        tmux.keys("End", "Enter")
        self.assertEqual(tmux.exit_code(), 1)


def arrival(session, marker, timeout=20):
    """When bytes with marker came, reading meanwhile; only what comes from now on."""
    start = len(session.output)
    session.read_until(lambda b: marker in b[start:], timeout=timeout)
    return time.monotonic()


class DrainedPauseTest(Case):
    """A pause after a paint starts once the page has left: with a line that takes
    2 s to drain, each pause ends that much later than its own length. Each gap is
    held to its pause and half the drain, so that bytes read late here (under load)
    cannot fail it, while a pause that began before the drain still does."""

    DRAIN_MS = 2000

    def session(self, env=None):
        settings = {"TERM": "xterm-256color", "LD_PRELOAD": SLOW_DRAIN,
                    "SLOW_DRAIN_MS": str(self.DRAIN_MS), "PELMORIX_EMS": "off"}
        settings.update(env or {})
        session = PtySession([PELMORIX], env=settings, cwd=self.work)
        self.addCleanup(session.close)
        return session

    def test_the_title_the_notice_and_the_swap_box_last_their_time_once_drained(self):
        child = self.script("child.sh", "touch ran\n")
        shell = self.session({"COMSPEC": child})
        margin_s = self.DRAIN_MS / 1000 / 2
        title = arrival(shell, "Pelmorix v2.0".encode())
        bar = arrival(shell, b"serMenu")
        self.assertGreaterEqual(bar - title, 4.0 + margin_s, "the title's 4 s")
        shell.send(b"s")
        arrival(shell, b"hell to DOS")
        shell.send(b"\r", pause=0)
        notice = arrival(shell, b"Type EXIT to return")
        box = arrival(shell, b"bytes to disk")
        self.assertGreaterEqual(box - notice, 2.0 + margin_s, "the notice's 2 s")
        wait_file(os.path.join(self.work, "ran"), timeout=15)
        self.assertGreaterEqual(time.monotonic() - box, 1.0 + margin_s, "the swap box's 1 s")
        arrival(shell, b"hell to DOS")  # the pull-down again after the child
        shell.send(b"\x1b", pause=0.3)
        shell.send(b"q")
        self.assertEqual(shell.exit_code(), 0)


if __name__ == "__main__":
    PELMORIX = os.path.abspath(sys.argv.pop(1))
    SCRIBLET = os.path.abspath(sys.argv.pop(1))
    SLOW_DRAIN = os.path.abspath(sys.argv.pop(1))
    unittest.main()
