"""End-to-end tests of the notepad: the real scriblet in tmux at 80 x 25, alone and
started from the real shell."""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_screen import TmuxScreen  # noqa: E402

SCRIBLET = None  # set from the command line
PELMORIX = None

REFUSAL = "Scriblet.Exe will not run outside of Pelmorix!"
FAREWELL = "Heading back to Pelmorix!"


def menu_ready(screen):
    return "Note Pad Menu" in screen.text(10) and screen.cell(31, 12).bg is not None


def dead_pid():
    child = subprocess.Popen(["true"])
    child.wait()
    return child.pid


class NotepadCase(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="pelmorix-notepad-")
        self.addCleanup(shutil.rmtree, self.work, True)

    def start(self, program, env=None, unset=("PELMORIX_SHELL",)):
        argv = ["env"] + [a for name in unset for a in ("-u", name)]
        argv += ["sh", "-c", 'cd "$1" && exec "$2"', "sh", self.work, program]
        self.tmux = TmuxScreen(argv, env=env)
        self.addCleanup(self.tmux.close)

    def assert_ended(self, code):
        self.assertEqual(self.tmux.exit_code(timeout=10), code)
        before, after = self.tmux.stty()
        self.assertEqual(before, after)

    def attr(self, screen, column, row):
        return screen.cell(column, row).pc_attr()

    def enter_read_and_quit(self):
        """At the menu: enter a note, list it, read it, quit."""
        self.tmux.keys("Down", "Enter")
        self.tmux.wait_for(lambda s: "Add new message" in s.text(6))
        self.tmux.text_in("Shopping")
        self.tmux.keys("Enter")
        self.tmux.wait_for(lambda s: "Line 1:" in s.text(11))
        self.tmux.text_in("Milk and bread")
        self.tmux.keys("Enter")
        self.tmux.wait_for(lambda s: menu_ready(s) and "Add new" not in s.text(6))
        self.assertEqual(os.path.getsize(os.path.join(self.work, "pelmorix.msg")), 624)
        self.tmux.keys("Down", "Enter")  # the bar stayed on Enter: Down is List
        listed = self.tmux.wait_for(lambda s: "1 Shopping" in s.text(8))
        self.assertEqual(self.attr(listed, 12, 8), 0x2F)  # the bar on line 1
        self.tmux.keys("Enter")
        note = self.tmux.wait_for(lambda s: "Msg # 1" in s.text(9))
        self.assertEqual(note.text(13, 6, 19), "Milk and bread")
        self.assertEqual(self.attr(note, 6, 9), 0x4E)  # the newest note's label in yellow
        self.assertEqual(self.attr(note, 6, 13), 0x4B)
        self.tmux.keys("x")
        self.tmux.wait_for(lambda s: "Msg # 1" not in s.text(9))
        self.tmux.keys("Escape")
        back = self.tmux.wait_for(lambda s: "1 Shopping" not in s.text(8))
        self.assertEqual(self.attr(back, 32, 12), 0x2F)  # the bar on Read
        self.tmux.keys("Up", "Enter")  # Up from Read is Quit


class AloneTest(NotepadCase):
    def refused(self, env=None, unset=("PELMORIX_SHELL",)):
        started = time.monotonic()
        self.start(SCRIBLET, env=env, unset=unset)
        shown = self.tmux.wait_for(lambda s: s.text(1).startswith(REFUSAL))
        self.assertEqual(shown.all_text().strip(), REFUSAL)
        self.assert_ended(0)
        self.assertGreaterEqual(time.monotonic() - started, 2.9)
        # Readable on the terminal after the program has gone.
        self.assertIn(REFUSAL, self.tmux.settle().all_text())
        self.assertEqual(os.listdir(self.work), [])

    def test_refuses_without_swap_file_or_shell(self):
        self.refused()

    def test_refuses_a_stale_or_foreign_shell_variable(self):
        for pid in (dead_pid(), os.getpid()):
            with self.subTest(pid=pid):
                self.refused(env={"PELMORIX_SHELL": str(pid)}, unset=())

    @unittest.skipUnless(os.geteuid() == 0 and shutil.which("setpriv"),
                         "another user's process needs root and setpriv")
    def test_refuses_another_users_live_shell(self):
        # A live process named pelmorix, run by another user.
        named = tempfile.mkdtemp(prefix="pelmorix-named-")
        self.addCleanup(shutil.rmtree, named, True)
        os.symlink(shutil.which("sleep"), os.path.join(named, "pelmorix"))
        os.chmod(named, 0o755)
        other = subprocess.Popen(["setpriv", "--reuid=2002", "--regid=2000", "--clear-groups",
                                  os.path.join(named, "pelmorix"), "30"])
        self.addCleanup(other.wait)
        self.addCleanup(other.kill)
        deadline = time.monotonic() + 5
        while open(f"/proc/{other.pid}/comm").read().strip() != "pelmorix":
            self.assertLess(time.monotonic(), deadline)
            time.sleep(0.02)
        self.refused(env={"PELMORIX_SHELL": str(other.pid)}, unset=())

    def test_with_the_swap_file_a_note_is_entered_listed_read_and_quit(self):
        open(os.path.join(self.work, "SWAP.$$$"), "w").close()
        self.start(SCRIBLET)
        screen = self.tmux.wait_for(menu_ready)
        self.assertEqual(screen.text(2, 2, 21), "Scriblet Version 1.0")
        self.assertEqual(self.attr(screen, 5, 2), 0x1F)
        self.assertEqual(self.attr(screen, 5, 5), 0x7F)
        self.enter_read_and_quit()
        self.assert_ended(1)
        self.assertIn(FAREWELL, self.tmux.settle().all_text())
        self.assertEqual(sorted(os.listdir(self.work)), ["SWAP.$$$", "pelmorix.msg"])

    def test_ctrl_c_ends_with_255(self):
        open(os.path.join(self.work, "SWAP.$$$"), "w").close()
        self.start(SCRIBLET)
        self.tmux.wait_for(menu_ready)
        self.tmux.keys("C-c")
        self.assert_ended(255)
        left = self.tmux.settle().all_text()
        self.assertIn("^C", left)
        self.assertIn(FAREWELL, left)


def shell_bar_ready(screen):
    return screen.text(1).startswith("      Wc-Utils") and screen.cell(8, 1).bg == 7


class FromTheShellTest(NotepadCase):
    def run_from_shell(self, ems):
        os.symlink(SCRIBLET, os.path.join(self.work, "scriblet"))
        self.start(PELMORIX, env={"PELMORIX_EMS": ems})
        self.tmux.wait_for(shell_bar_ready, timeout=10)
        self.tmux.keys("s")
        self.tmux.wait_for(lambda s: "Notepad" in s.text(4))
        self.tmux.keys("Down")
        before = self.tmux.wait_for(lambda s: s.cell(52, 4).bg == 2)
        self.tmux.keys("Enter")
        self.tmux.wait_for(menu_ready, timeout=10)
        swap_file = os.path.exists(os.path.join(self.work, "SWAP.$$$"))
        self.enter_read_and_quit()
        after = self.tmux.wait_for(lambda s: s.page_cells() == before.page_cells(), timeout=10)
        self.assertEqual(after.all_text(), before.all_text())
        self.tmux.keys("Escape")
        self.tmux.wait_for(lambda s: "Notepad" not in s.text(4))
        self.tmux.keys("q")
        self.assert_ended(0)
        self.assertEqual(os.path.getsize(os.path.join(self.work, "pelmorix.msg")), 624)
        return swap_file

    def test_with_expanded_memory(self):
        # The image is in expanded memory: no swap file, the shell is named instead.
        self.assertFalse(self.run_from_shell(""))

    def test_without_expanded_memory(self):
        self.assertTrue(self.run_from_shell("off"))


if __name__ == "__main__":
    SCRIBLET = os.path.abspath(sys.argv.pop(1))
    PELMORIX = os.path.abspath(sys.argv.pop(1))
    unittest.main()
