"""End-to-end, the real shell in tmux: Alt-F5 on the bar and in the pull-downs
shows the terminal's main screen as the last program left it, until a key that
does nothing else; then the page comes back cell for cell. Where the terminal has
no alternate screen a notice says that the screen is not kept."""

import os
import shutil
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_screen import TmuxScreen  # noqa: E402

SHELL = None  # set from the command line

# A utility that fails with a message, as a BBS utility does without its files.
FAILING_UTILITY = """#!/bin/sh
echo run >> "$STUB_LOG/runs"
echo "Makewild: cannot open WILDCAT.CFG"
exit 3
"""
MESSAGE = "Makewild: cannot open WILDCAT.CFG"



def bar_ready(s):
    return s.text(1).startswith("      Wc-Utils")


class UserScreenTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="pelmorix-user-screen-")
        self.addCleanup(shutil.rmtree, self.work, True)
        self.log = os.path.join(self.work, "log")
        os.makedirs(self.log)
        path = os.path.join(self.work, "makewild.exe")
        with open(path, "w") as f:
            f.write(FAILING_UTILITY)
        os.chmod(path, 0o755)

    def start(self, term="tmux-256color"):
        self.tmux = TmuxScreen(["sh", "-c", f"cd {self.work} && exec {SHELL}"], term=term,
                               env={"STUB_LOG": self.log, "PELMORIX_EMS": "off"})
        self.addCleanup(self.tmux.close)
        self.tmux.wait_for(bar_ready, timeout=10)
        return self.tmux

    def runs(self):
        path = os.path.join(self.log, "runs")
        return open(path).read().split() if os.path.exists(path) else []

    def show_and_come_back(self, key):
        """Alt-F5, then key: the page before and after, and the user screen."""
        before = self.tmux.settle().page_cells()
        self.tmux.keys("M-F5")
        shown = self.tmux.wait_for(lambda s: not bar_ready(s))
        shown = self.tmux.settle()
        self.tmux.keys(key)
        self.tmux.wait_for(bar_ready)
        after = self.tmux.settle().page_cells()
        return before, shown, after

    def test_what_the_last_program_said_until_a_key_then_the_page_as_it_was(self):
        tmux = self.start()
        # Before any program the main screen holds what was there before the shell.
        before, shown, after = self.show_and_come_back("x")
        self.assertNotIn("Wc-Utils", shown.all_text())
        self.assertEqual(after, before)
        # Makewild from Wc-Utils fails with a message; the shell comes back at once.
        tmux.keys("w")
        tmux.wait_for(lambda s: s.cell(9, 3).bg == 2)
        tmux.keys("Enter")
        tmux.wait_for(lambda s: self.runs() == ["run"] and s.cell(9, 3).bg == 2, timeout=10)
        self.assertNotIn(MESSAGE, tmux.settle().all_text())
        # In the pull-down: the message, then Enter brings the page back and starts
        # nothing.
        before, shown, after = self.show_and_come_back("Enter")
        self.assertIn(MESSAGE, shown.all_text())
        self.assertNotIn("Wc-Utils", shown.all_text())
        self.assertEqual(after, before)
        time.sleep(1.5)
        self.assertEqual(self.runs(), ["run"])
        # On the bar too, and Q there only brings the page back.
        tmux.keys("Escape")
        tmux.wait_for(lambda s: bar_ready(s) and s.cell(9, 3).ch != "M")
        before, shown, after = self.show_and_come_back("q")
        self.assertIn(MESSAGE, shown.all_text())
        self.assertEqual(after, before)
        tmux.keys("q")
        self.assertEqual(tmux.exit_code(), 0)

    def test_without_an_alternate_screen_a_notice_says_the_screen_is_not_kept(self):
        tmux = self.start(term="vt100")
        before = tmux.settle().page_cells()
        tmux.keys("M-F5")
        notice = tmux.wait_for(lambda s: "not kept" in s.text(10))
        self.assertEqual(notice.text(10, 17, 64), "  The user screen is not kept on this terminal. ")
        tmux.keys("x")
        tmux.wait_for(lambda s: "not kept" not in s.text(10))
        self.assertEqual(tmux.settle().page_cells(), before)
        tmux.keys("q")
        self.assertEqual(tmux.exit_code(), 0)


if __name__ == "__main__":
    SHELL = os.path.abspath(sys.argv[1])
    unittest.main(argv=sys.argv[:1], verbosity=2)
