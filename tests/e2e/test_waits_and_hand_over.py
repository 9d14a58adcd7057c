"""End-to-end, the real shell and notepad in tmux: a pause only waits (Ctrl-C is
noticed at the next key read or screen write); keys typed ahead are kept as in the
PC's 15-key buffer and reach whoever reads next, a child too; what is on the page
when a slow file call begins is on the terminal; and the shell gets its terminal
back whatever a child leaves behind (another process group in the foreground, a
background reader, modes switched on)."""

import os
import shutil
import signal
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from readiness import notepad_ready, wait_file  # noqa: E402
from tmux_screen import TmuxScreen  # noqa: E402

PELMORIX = None  # set from the command line
SCRIBLET = None
SLOW_SYNC = None

NOTE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fuzz", "corpus",
                    "note_file", "one_note")

# Start columns of the bar's five items.
BAR_ITEMS = [7, 21, 35, 49, 63]


def bar_ready(s):
    return s.text(1).startswith("      Wc-Utils")


def bar_item(s):
    """The highlighted item of the bar (its background is light grey)."""
    lit = [k for k, column in enumerate(BAR_ITEMS) if s.cell(column, 1).bg == 7]
    return lit[0] if len(lit) == 1 else None


class Case(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="pelmorix-waits-")
        self.addCleanup(shutil.rmtree, self.work, True)
        self.log = os.path.join(self.work, "log")
        os.makedirs(self.log)

    def script(self, name, body):
        path = os.path.join(self.work, name)
        with open(path, "w") as f:
            f.write(body)
        os.chmod(path, 0o755)

    def start(self, program, env=None):
        settings = {"STUB_LOG": self.log, "PELMORIX_EMS": "off"}
        settings.update(env or {})
        argv = ["env", "-u", "PELMORIX_SHELL", "sh", "-c", 'cd "$1" && exec "$2"', "sh",
                self.work, program]
        self.tmux = TmuxScreen(argv, env=settings)
        self.addCleanup(self.tmux.close)
        return self.tmux

    def logged(self, name):
        path = os.path.join(self.log, name)
        if not os.path.exists(path):
            return []
        with open(path) as f:
            return f.read().split("\n")[:-1]

    def quit_shell(self):
        self.tmux.wait_for(lambda s: bar_ready(s) and "┌" not in s.text(2))
        self.tmux.keys("Q")
        self.assertEqual(self.tmux.exit_code(), 0)


class PauseTest(Case):
    def test_ctrl_c_during_the_title_ends_the_shell_once_the_title_has_shown_its_time(self):
        tmux = self.start(PELMORIX)
        tmux.wait_for(lambda s: "Pelmorix v2.0" in s.all_text(), timeout=10)
        time.sleep(0.3)
        sent = time.monotonic()
        tmux.keys("C-c")
        self.assertEqual(tmux.exit_code(timeout=10), 255)
        self.assertGreater(time.monotonic() - sent, 2.5, "the title's pause was cut short")
        self.assertIn("^C", tmux.capture().all_text())

    def test_ctrl_c_during_the_notepads_refusal_changes_nothing(self):
        tmux = self.start(SCRIBLET)
        tmux.wait_for(lambda s: "will not run outside" in s.all_text())
        sent = time.monotonic()
        tmux.keys("C-c")
        self.assertEqual(tmux.exit_code(timeout=10), 0)
        self.assertGreater(time.monotonic() - sent, 2.0, "the refusal's pause was cut short")
        text = tmux.capture().all_text()
        self.assertNotIn("^C", text)
        self.assertNotIn("Heading back", text)

    def test_ctrl_c_while_deleting_comes_after_the_erase(self):
        open(os.path.join(self.work, "SWAP.$$$"), "w").close()
        shutil.copy(NOTE, os.path.join(self.work, "pelmorix.msg"))
        tmux = self.start(SCRIBLET)
        tmux.wait_for(notepad_ready, timeout=10)
        tmux.keys("Down", "Down", "Down", "Enter")
        tmux.wait_for(lambda s: "Would you like" in s.all_text())
        tmux.keys("y")
        tmux.wait_for(lambda s: "Deleting Pelmorix.msg" in s.all_text())
        tmux.keys("C-c")
        self.assertEqual(tmux.exit_code(timeout=10), 255)
        self.assertFalse(os.path.exists(os.path.join(self.work, "pelmorix.msg")))

    def test_a_resize_is_still_followed_during_a_pause(self):
        tmux = self.start(PELMORIX)
        tmux.wait_for(lambda s: "Pelmorix v2.0" in s.all_text(), timeout=10)
        shown = time.monotonic()
        tmux.resize(70, 20)
        tmux.wait_for(lambda s: "80 x 25" in s.all_text(), timeout=2)
        self.assertLess(time.monotonic() - shown, 2.0)
        tmux.resize(80, 25)
        tmux.wait_for(lambda s: "Pelmorix v2.0" in s.all_text() or bar_ready(s))
        self.quit_shell()


class TypeAheadTest(Case):
    def test_the_keyboard_buffer_keeps_fifteen_keys_typed_during_the_title(self):
        # Eighteen moves to the right: fifteen kept bring the bar back to its first
        # item, all eighteen would leave it on the fourth.
        tmux = self.start(PELMORIX)
        tmux.wait_for(lambda s: "Pelmorix v2.0" in s.all_text(), timeout=10)
        tmux.keys(*["Right"] * 18)
        screen = tmux.wait_for(bar_ready, timeout=10)
        screen = tmux.settle()
        self.assertEqual(bar_item(screen), 0)
        self.quit_shell()

    def test_a_flood_of_enter_on_a_menu_starts_no_more_than_the_buffer_holds(self):
        # Twenty Enter at once on the utilities menu: the first starts Makewild, and
        # while the shell is busy with it only fifteen more stay in the buffer.
        self.script("makewild.exe", '#!/bin/sh\necho run >> "$STUB_LOG/runs"\n')
        tmux = self.start(PELMORIX)
        tmux.wait_for(bar_ready, timeout=10)
        tmux.keys("w")
        tmux.wait_for(lambda s: s.cell(10, 3).bg == 2)
        tmux.keys(*["Enter"] * 20)
        deadline = time.monotonic() + 40
        while len(self.logged("runs")) < 16 and time.monotonic() < deadline:
            time.sleep(0.2)
        time.sleep(2.5)  # time for a seventeenth, if one were coming
        self.assertEqual(len(self.logged("runs")), 16)
        tmux.keys("Escape")
        self.quit_shell()

    def test_keys_typed_during_the_notice_reach_the_command_shell(self):
        # The command shell is an interactive bash; each start is logged.
        self.script("command", '#!/bin/sh\necho run >> "$STUB_LOG/runs"\n'
                               'HISTFILE= exec bash --norc --noprofile -i\n')
        tmux = self.start(PELMORIX, env={"COMSPEC": "command"})
        tmux.wait_for(bar_ready, timeout=10)
        tmux.keys("s")
        tmux.wait_for(lambda s: s.cell(51, 3).bg == 2)
        tmux.keys("Enter")
        tmux.wait_for(lambda s: "Type EXIT to return to Pelmorix" in s.text(10))
        tmux.text_in('echo dir >> "$STUB_LOG/typed"')
        tmux.keys("Enter")
        tmux.text_in("exit")
        tmux.keys("Enter")
        wait_file(os.path.join(self.log, "typed"), timeout=8)
        self.assertEqual(self.logged("typed"), ["dir"])
        # Back on the system menu, and no second start of the command shell.
        tmux.wait_for(lambda s: s.cell(51, 3).bg == 2 and bar_ready(s), timeout=5)
        time.sleep(3.5)
        self.assertEqual(self.logged("runs"), ["run"])
        tmux.keys("Escape")
        self.quit_shell()


class SlowFileTest(Case):
    def test_the_writing_line_is_on_the_screen_while_the_note_file_is_written(self):
        open(os.path.join(self.work, "SWAP.$$$"), "w").close()
        tmux = self.start(SCRIBLET, env={"LD_PRELOAD": SLOW_SYNC, "SLOW_SYNC_MS": "2500"})
        tmux.wait_for(notepad_ready, timeout=10)
        tmux.keys("Down", "Enter")
        tmux.wait_for(lambda s: "Add new message" in s.all_text())
        tmux.text_in("Topic")
        tmux.keys("Enter")
        tmux.text_in("Text")
        typed = time.monotonic()
        tmux.keys("Enter")
        tmux.wait_for(lambda s: "Writing 1 records." in s.all_text(), timeout=2)
        self.assertLess(time.monotonic() - typed, 2.0)
        # The rewrite syncs twice (the file, then its directory), 2.5 s each: the
        # window closes after both, with room for a loaded machine.
        tmux.wait_for(lambda s: "Add new message" not in s.all_text(), timeout=15)
        tmux.keys("End", "Enter")
        self.assertEqual(tmux.exit_code(), 1)


# A utility that leaves a group of its making in the terminal's foreground and is
# then killed, as a job-control shell killed while its job runs.
FOREGROUND_THIEF = """#!/usr/bin/env python3
import os, signal, sys, time
log = os.environ["STUB_LOG"]
child = os.fork()
if child == 0:
    signal.signal(signal.SIGTTOU, signal.SIG_IGN)
    os.setpgid(0, 0)
    os.tcsetpgrp(0, os.getpid())
    with open(os.path.join(log, "job"), "w") as f:
        f.write(str(os.getpid()))
    time.sleep(30)
    sys.exit(0)
while not os.path.exists(os.path.join(log, "job")):
    time.sleep(0.02)
os.kill(os.getpid(), signal.SIGKILL)
"""

# A utility that leaves a reader of the terminal behind it, in the background.
BACKGROUND_READER = """#!/bin/sh
(sleep 0.5; cat < /dev/tty > "$STUB_LOG/stolen" 2> /dev/null) &
touch "$STUB_LOG/left"
"""

# A utility that leaves on what changes how the page is drawn and read: mouse
# reports, insert mode, origin mode, auto-wrap off.
MODE_SETTER = """#!/bin/sh
printf '\\033[?1000h\\033[?1006h\\033[4h\\033[?6h\\033[?7l'
touch "$STUB_LOG/set"
"""


class HandOverTest(Case):
    def run_utility(self, body):
        self.script("makewild.exe", body)
        tmux = self.start(PELMORIX)
        tmux.wait_for(bar_ready, timeout=10)
        tmux.keys("w")
        tmux.wait_for(lambda s: s.cell(10, 3).bg == 2)
        tmux.keys("Enter")
        return tmux

    def back_in_utilities(self):
        self.tmux.wait_for(lambda s: s.cell(10, 3).bg == 2 and s.text(1).startswith("      Wc"),
                           timeout=10)
        time.sleep(0.3)

    def test_the_shell_takes_the_foreground_back_from_what_a_killed_child_left(self):
        tmux = self.run_utility(FOREGROUND_THIEF)
        wait_file(os.path.join(self.log, "job"))
        with open(os.path.join(self.log, "job")) as f:
            job = int(f.read())
        self.addCleanup(lambda: os.kill(job, signal.SIGKILL))
        self.back_in_utilities()
        tmux.keys("Escape")
        self.quit_shell()

    def test_a_background_reader_left_behind_gets_none_of_the_shells_keys(self):
        tmux = self.run_utility(BACKGROUND_READER)
        wait_file(os.path.join(self.log, "left"))
        self.back_in_utilities()
        time.sleep(0.8)  # the reader is at the terminal by now
        tmux.keys("Escape")
        self.quit_shell()
        self.assertEqual(self.logged("stolen"), [])

    def test_modes_a_child_left_on_are_off_after_it_and_at_exit(self):
        flags = ("#{mouse_any_flag} #{mouse_standard_flag} #{mouse_sgr_flag} #{insert_flag} "
                 "#{origin_flag} #{wrap_flag}")
        tmux = self.run_utility(MODE_SETTER)
        wait_file(os.path.join(self.log, "set"))
        self.back_in_utilities()
        self.assertEqual(tmux.pane(flags), "0 0 0 0 0 1")
        tmux.keys("Escape")
        self.quit_shell()
        self.assertEqual(tmux.pane(flags), "0 0 0 0 0 1")


if __name__ == "__main__":
    PELMORIX = os.path.abspath(sys.argv.pop(1))
    SCRIBLET = os.path.abspath(sys.argv.pop(1))
    SLOW_SYNC = os.path.abspath(sys.argv.pop(1))
    unittest.main()
