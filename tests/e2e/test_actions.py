"""End-to-end tests of the menu actions: the real pelmorix in tmux at 80 x 25, with
stub programs made by the test that write down how they were started."""

import os
import shutil
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_screen import TmuxScreen  # noqa: E402

SHELL = None  # set from the command line

# Writes its name, its directory and its arguments, one a line, into $STUB_LOG/<name>.out.
STUB = """#!/bin/sh
name=$(basename "$0")
{ echo "$name"; pwd; for a in "$@"; do echo "[$a]"; done; } > "$STUB_LOG/$name.tmp"
mv "$STUB_LOG/$name.tmp" "$STUB_LOG/$name.out"
"""

# A command shell that waits for one line typed on the terminal, as EXIT would end it.
STUB_COMSPEC = """#!/bin/sh
printf 'stub shell> '
read line
cd /
{ echo "$line"; stty -a 2>&1 | tr ' ;' '\\n\\n' | grep -x -- '-\\?icanon'; } > "$STUB_LOG/comspec.tmp"
mv "$STUB_LOG/comspec.tmp" "$STUB_LOG/comspec.out"
"""

UTILITIES = ["makewild.exe", "wcfile.exe", "wcmodem.exe", "wcpro.exe", "mkwctext.exe",
             "makeques.exe", "wildcat.exe", "wcrepair.exe", "wcrenum.exe"]


def dos_name(path):
    return "C:" + path.replace("/", "\\")


def make_stub(path, text=STUB):
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, 0o755)


class ActionsCase(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="pelmorix-actions-")
        self.addCleanup(shutil.rmtree, self.work, True)
        self.log = os.path.join(self.work, "log")
        self.shell_dir = os.path.join(self.work, "shell")
        os.makedirs(self.log)
        os.makedirs(self.shell_dir)
        for name in UTILITIES:
            make_stub(os.path.join(self.shell_dir, name))
        self.comspec = os.path.join(self.work, "stubsh")
        make_stub(self.comspec, STUB_COMSPEC)

    def start(self):
        self.tmux = TmuxScreen(["sh", "-c", f"cd {self.shell_dir} && exec {SHELL}"],
                               env={"STUB_LOG": self.log, "COMSPEC": self.comspec})
        self.addCleanup(self.tmux.close)
        self.tmux.wait_for(lambda s: s.text(1).startswith("      Wc-Utils"), timeout=10)
        self.pid = self.tmux.program_pid()

    def shell_cwd(self):
        return os.readlink(f"/proc/{self.pid}/cwd")

    def out(self, name, timeout=5.0):
        path = os.path.join(self.log, name + ".out")
        deadline = time.monotonic() + timeout
        while not os.path.exists(path):
            if time.monotonic() > deadline:
                raise AssertionError(f"{name} never ran")
            time.sleep(0.03)
        with open(path) as f:
            lines = f.read().splitlines()
        os.remove(path)
        return lines

    def highlighted(self, column, row):
        return lambda s: s.cell(column, row).bg == 2

    def back_to(self, before, timeout=5.0):
        self.tmux.wait_for(lambda s: s.page_cells() == before.page_cells(), timeout=timeout)
        self.assertEqual(self.tmux.pane("#{cursor_flag}"), "0")


class UtilitiesTest(ActionsCase):
    # Line, program, what to do at its prompt, the arguments it must get.
    LINES = [
        (0, "makewild.exe", None, []),
        (1, "makewild.exe", None, ["/Ro"]),
        (2, "wcfile.exe", None, []),
        (3, "wcmodem.exe", None, []),
        (4, "wcpro.exe", "a;b|c&$`d e", ["a;b|c&$`d", "e"]),
        (5, "mkwctext.exe", None, []),
        (6, "makeques.exe", None, []),
        (7, "wildcat.exe", "any key", ["/b", "/local"]),
        (8, "wcrepair.exe", None, []),
        (9, "wcrenum.exe", "12345678901234567890", ["123456789012"]),
    ]

    def test_each_line_starts_its_program_and_the_screen_comes_back(self):
        self.start()
        self.tmux.keys("w")
        for line, program, prompt, args in self.LINES:
            with self.subTest(line=line):
                if line > 0:
                    self.tmux.keys("Down")
                before = self.tmux.wait_for(self.highlighted(10, 3 + line))
                self.tmux.keys("Enter")
                if prompt == "any key":
                    self.tmux.wait_for(lambda s: "Press any key to continue" in s.text(21))
                    self.tmux.keys("x")
                elif prompt is not None:
                    row = 21 if line == 4 else 14
                    self.tmux.wait_for(lambda s: "Parameter ===>" in s.text(row))
                    self.tmux.text_in(prompt)
                    self.tmux.keys("Enter")
                self.assertEqual(self.out(program), [program, self.shell_dir]
                                 + [f"[{a}]" for a in args])
                self.back_to(before)
        # Enter alone at a prompt: no arguments.
        before = self.tmux.capture()
        self.tmux.keys("Enter")
        self.tmux.wait_for(lambda s: "Parameter ===>" in s.text(14))
        self.tmux.keys("Enter")
        self.assertEqual(self.out("wcrenum.exe"), ["wcrenum.exe", self.shell_dir])
        self.back_to(before)


class SystemTest(ActionsCase):
    def test_command_shell_runs_comspec_on_a_line_mode_terminal(self):
        self.start()
        self.tmux.keys("s")
        before = self.tmux.wait_for(self.highlighted(52, 3))
        self.tmux.keys("Enter")
        notice = self.tmux.wait_for(lambda s: "Type EXIT" in s.text(10))
        self.assertEqual(notice.text(10, 20, 60), "     Type EXIT to return to Pelmorix     ")
        self.assertEqual(notice.cell(30, 10).pc_attr(), 0x70)
        self.tmux.wait_for(lambda s: "stub shell>" in s.all_text(), timeout=6)
        self.tmux.text_in("exit")
        self.tmux.keys("Enter")
        self.assertEqual(self.out("comspec"), ["exit", "icanon"])
        self.back_to(before)
        self.assertEqual(self.shell_cwd(), self.shell_dir)


class UserMenuTest(ActionsCase):
    def add_item(self, path, exe, param, name):
        self.tmux.keys("Enter")
        self.tmux.wait_for(lambda s: "trailing backslash" in s.text(19))
        self.tmux.keys("x")
        for value in (path, exe, param, name):
            if value:
                self.tmux.text_in(value)
            self.tmux.keys("Enter")
        self.tmux.wait_for(lambda s: "Add new records" not in s.all_text())

    def test_items_added_listed_and_run_in_their_directory(self):
        prog = os.path.join(self.work, "prog")
        os.makedirs(prog)
        make_stub(os.path.join(prog, "tool.exe"))
        long_path = "C:\\" + "q" * 27
        self.start()
        self.tmux.keys("e")
        self.tmux.wait_for(self.highlighted(38, 3))
        self.add_item(dos_name(prog), "tool.exe", "x;y|z&$`w 2", "Tool")
        self.add_item(long_path, "none.exe", "", "Long path")
        self.add_item("", "", "", "Empty")
        with open(os.path.join(self.shell_dir, "pelmorix.dat"), "rb") as f:
            self.assertEqual(len(f.read()), 452)

        self.tmux.keys("Down", "Down", "Enter")
        listed = self.tmux.wait_for(lambda s: "Run File" in s.text(11))
        self.assertEqual(listed.text(12, 2, 79).rstrip(),
                         "1 :   " + dos_name(prog)[:22] + "  tool.exe          x;y|z&$`  Tool")
        self.assertEqual(listed.text(13, 8, 29), long_path[:22])
        self.assertEqual(listed.text(13, 32, 39), "none.exe")
        self.assertEqual(listed.cell(8, 12).pc_attr(), 0x1F)
        self.tmux.keys("x")
        self.tmux.wait_for(lambda s: "Run File" not in s.all_text())

        self.tmux.keys("Escape")
        self.tmux.wait_for(lambda s: s.text(3, 36, 53) != " Add Menu Items   ")
        self.tmux.keys("u")
        menu = self.tmux.wait_for(lambda s: s.text(3, 22, 41) == " 1 Tool             ")
        self.assertEqual(menu.text(4, 22, 41), " 2 Long path        ")
        self.assertEqual(menu.text(6, 22, 41), " 4                  ")
        self.assertEqual(menu.cell(23, 6).pc_attr(), 0x1E)
        self.tmux.keys("Enter")
        self.assertEqual(self.out("tool.exe"), ["tool.exe", prog, "[x;y|z&$`w]", "[2]"])
        self.back_to(menu)
        self.assertEqual(self.shell_cwd(), self.shell_dir)


if __name__ == "__main__":
    SHELL = sys.argv.pop(1)
    unittest.main()
