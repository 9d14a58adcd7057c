"""End-to-end: whatever a child does to the terminal (raw mode, the alternate
screen, colours, a resize of the window while it runs), the shell's screen comes
back whole afterwards, at the terminal's new size, and the terminal is left as it
was found when the shell ends."""

import os
import shutil
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_screen import TmuxScreen  # noqa: E402

SHELL = None  # set from the command line

# A utility that leaves the terminal in a mess: raw, no echo, its own alternate
# screen, red paint; it says it is running and ends at the first key.
MESSY_CHILD = """#!/bin/sh
stty raw -echo
printf '\\033[?1049h\\033[41m\\033[2J\\033[?25h child running'
touch "$STUB_LOG/running"
dd bs=1 count=1 >/dev/null 2>&1
"""


class ChildTerminalTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="pelmorix-child-")
        self.addCleanup(shutil.rmtree, self.work, True)
        self.log = os.path.join(self.work, "log")
        os.makedirs(self.log)
        path = os.path.join(self.work, "makewild.exe")
        with open(path, "w") as f:
            f.write(MESSY_CHILD)
        os.chmod(path, 0o755)
        self.tmux = TmuxScreen(["sh", "-c", f"cd {self.work} && exec {SHELL}"],
                               env={"STUB_LOG": self.log})
        self.addCleanup(self.tmux.close)
        self.tmux.wait_for(lambda s: s.text(1).startswith("      Wc-Utils"), timeout=10)
        # Wc-Utils open, its first line highlighted: the screen the launch must give back.
        self.tmux.keys("Enter")
        self.before = self.tmux.wait_for(lambda s: s.cell(9, 3).bg == 2).page_cells()

    def run_child(self, resize_to):
        self.tmux.keys("Enter")
        running = os.path.join(self.log, "running")
        deadline = time.monotonic() + 5
        while not os.path.exists(running):
            self.assertLess(time.monotonic(), deadline, "the child never ran")
            time.sleep(0.03)
        self.tmux.resize(*resize_to)
        time.sleep(0.2)
        self.tmux.raw(b"x")

    def quit_and_check_terminal(self):
        self.tmux.keys("Escape")
        time.sleep(0.2)
        self.tmux.keys("Q")
        self.assertEqual(self.tmux.exit_code(), 0)
        before, after = self.tmux.stty()
        self.assertEqual(before, after)

    def test_a_larger_window_shows_the_page_whole_with_nothing_stray(self):
        self.run_child((100, 30))
        screen = self.tmux.wait_for(lambda s: s.page_cells() == self.before)
        for row in range(1, 31):
            for column in range(1, 101):
                if row > 25 or column > 80:
                    self.assertEqual(screen.cell(column, row).ch, " ", (column, row))
        self.assertEqual(self.tmux.pane("#{alternate_on}"), "1")
        self.assertEqual(self.tmux.pane("#{cursor_flag}"), "0")
        self.quit_and_check_terminal()

    def test_a_smaller_window_asks_for_room_and_the_page_comes_back_when_given(self):
        self.run_child((70, 20))
        self.tmux.wait_for(lambda s: "80 x 25" in s.all_text())
        self.tmux.resize(80, 25)
        self.tmux.wait_for(lambda s: s.page_cells() == self.before)
        self.quit_and_check_terminal()


if __name__ == "__main__":
    SHELL = os.path.abspath(sys.argv.pop(1))
    unittest.main()
