"""End-to-end tests of the shell's menus: the real pelmorix in tmux at 80 x 25."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_screen import TmuxScreen  # noqa: E402

SHELL = None  # set from the command line

SHADE = "\u2591"


def bar_ready(screen):
    return screen.text(1).startswith("      Wc-Utils") and screen.cell(8, 1).bg == 7


class ShellCase(unittest.TestCase):
    term = "tmux-256color"

    def start(self):
        self.tmux = TmuxScreen([SHELL], term=self.term)
        self.addCleanup(self.tmux.close)
        return self.tmux.wait_for(bar_ready, timeout=10)

    def attr(self, screen, column, row):
        return screen.cell(column, row).pc_attr()

    def assert_ended(self, code):
        self.assertEqual(self.tmux.exit_code(), code)
        before, after = self.tmux.stty()
        self.assertEqual(before, after)


class MenusTest(ShellCase):
    def test_bar_and_status_line_then_esc_y_ends_with_zero(self):
        screen = self.start()
        self.assertEqual(self.attr(screen, 7, 1), 0x7E)
        self.assertEqual([self.attr(screen, c, 1) for c in range(8, 16)], [0x7F] * 7 + [0x1F])
        self.assertEqual(screen.text(25, 2, 79),
                         " F1 = Help \u2551 " + " " * 52 + "\u2551 Esc = exit ")
        self.assertEqual([self.attr(screen, c, 25) for c in (2, 5, 12, 69, 72)],
                         [0x74, 0x70, 0x70, 0x74, 0x70])
        self.assertEqual(screen.text(2), SHADE * 80)
        self.tmux.keys("Escape")
        question = self.tmux.wait_for(lambda s: "Are you sure" in s.text(10))
        self.assertEqual(question.text(10, 20, 60), " Are you sure you want to quit? (Y/N)    ")
        self.assertEqual(self.attr(question, 30, 10), 0x70)
        self.tmux.keys("y")
        self.assert_ended(0)

    def test_pull_down_shadow_and_pattern_restored(self):
        self.start()
        self.tmux.keys("Right", "Right", "Right", "Enter")
        menu = self.tmux.wait_for(lambda s: s.text(3, 50, 64) == " Shell to DOS  ")
        self.assertEqual(menu.text(9, 50, 66), SHADE * 17)
        self.assertEqual(self.attr(menu, 66, 5), 0x07)
        self.assertEqual(self.attr(menu, 52, 3), 0x2F)
        self.tmux.keys("Escape")
        after = self.tmux.wait_for(lambda s: s.text(3) == SHADE * 80)
        self.assertEqual(after.text(9), SHADE * 80)
        self.assertEqual(self.attr(after, 66, 5), 0x0F)
        self.assertEqual(self.attr(after, 50, 1), 0x7F)  # the bar resumes on System
        self.tmux.keys("q")
        self.assert_ended(0)

    def test_help_index_page_and_f1(self):
        self.start()
        self.tmux.keys("s", "Down", "Down", "Enter")
        self.tmux.wait_for(lambda s: s.text(5, 10, 23) == " Wc-Utils     ")
        self.tmux.keys("{")
        page = self.tmux.wait_for(lambda s: "About" in s.text(14))
        self.assertEqual(page.text(15, 11, 66),
                         " I run a 4-5 node Wildcat system on a Lan with 2 nodes  ")
        self.assertEqual(self.attr(page, 38, 14), 0x1A)
        self.tmux.keys("Escape")
        self.tmux.wait_for(lambda s: "About" not in s.text(14))
        self.tmux.keys("F1")
        help_window = self.tmux.wait_for(lambda s: "H E L P" in s.text(16))
        self.assertEqual(help_window.text(18, 30, 75),
                         "Use cursor keys and enter or select by initial")
        self.assertEqual(self.attr(help_window, 30, 18), 0x47)
        self.tmux.keys("x")
        index = self.tmux.wait_for(lambda s: "H E L P" not in s.text(16))
        self.assertEqual(self.attr(index, 12, 5), 0x2F)
        # Esc alone is told from a sequence by a short wait, so each goes on its own.
        self.tmux.keys("Escape")
        self.tmux.wait_for(lambda s: s.text(5, 10, 23) != " Wc-Utils     ")
        self.tmux.keys("Escape")
        self.tmux.wait_for(lambda s: s.text(3) == SHADE * 80)
        self.tmux.keys("Q")
        self.assert_ended(0)

    def test_ctrl_c_writes_caret_c_and_ends_with_255(self):
        self.start()
        self.tmux.keys("C-c")
        self.assert_ended(255)
        left = self.tmux.settle().all_text()
        self.assertIn("^C", left)
        self.assertIn("Exit Code = 255", left)


class XtermKeysTest(ShellCase):
    term = "xterm-256color"

    def test_keys_reach_the_bar(self):
        self.start()
        self.tmux.keys("End")
        self.tmux.wait_for(lambda s: s.cell(64, 1).bg == 7)
        self.tmux.keys("Enter")
        self.assert_ended(0)


if __name__ == "__main__":
    SHELL = sys.argv.pop(1)
    unittest.main()
