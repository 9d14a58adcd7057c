"""End-to-end tests of launches that cannot start, of DOS programs handed to a runner
and of a command shell that is the shell itself: the real pelmorix in tmux at 80 x 25,
with programs, a DOS runner and files made by the test."""

import os
import shutil
import struct
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_screen import TmuxScreen  # noqa: E402

SHELL = None  # set from the command line
DOSBOX_RUNNER = None  # the example runner for dosbox, from the command line

# A DOS runner that writes down where it ran, its arguments one a line and the
# drives it was given, and ends with a code of its own.
RUNNER = """#!/bin/sh
{ pwd; for a in "$@"; do echo "[$a]"; done; echo "$PELMORIX_DRIVES"; } > "$OUT/runner.tmp"
mv "$OUT/runner.tmp" "$OUT/runner.out"
exit 4
"""

# The first bytes of a DOS executable and of a .COM program (mov ah,9; int 21h).
MZ_HEADER = b"MZ\x90\x00\x03\x00\x00\x00\x04\x00\x00\x00\xff\xff\x00\x00"
COM_CODE = b"\xb4\x09\xcd\x21\xcd\x20"


def menu_file(items):
    """pelmorix.dat for (directory, program, parameters, name) items."""

    def field(text, capacity):
        data = text.encode("cp437")
        return bytes([len(data)]) + data.ljust(capacity, b"\0")

    records = [b"\0" + struct.pack("<h", len(items)) + b"\0" * 110]
    for directory, program, parameters, name in items:
        records.append(b"\0" + field(directory, 64) + field(program, 12)
                       + field(parameters, 17) + field(name, 15))
    return b"".join(records)


def dos_name(path):
    return "C:" + path.replace("/", "\\")


class LaunchCase(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="pelmorix-failed-")
        self.addCleanup(shutil.rmtree, self.work, True)
        self.shell_dir = os.path.join(self.work, "shell")
        self.out = os.path.join(self.work, "out")
        os.makedirs(self.shell_dir)
        os.makedirs(self.out)
        self.log = os.path.join(self.work, "launch.log")

    def write(self, relative, data, mode=0o644):
        path = os.path.join(self.work, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data if isinstance(data, bytes) else data.encode())
        os.chmod(path, mode)
        return path

    def start(self, prelude="", **env):
        settings = {"OUT": self.out, "PELMORIX_LOG": self.log}
        settings.update(env)
        self.tmux = TmuxScreen(
            ["sh", "-c", f"cd {self.shell_dir} && {prelude} exec {SHELL}"], env=settings)
        self.addCleanup(self.tmux.close)
        self.tmux.wait_for(lambda s: s.text(1).startswith("      Wc-Utils"), timeout=10)

    def highlighted(self, column, row):
        return lambda s: s.cell(column, row).bg == 2

    def launch_fails(self, before, named, reason, typed_ahead=()):
        """Enter starts the launch; after the swap box the message names the program
        and the reason until a key is pressed, and the screen before comes back."""
        self.tmux.keys("Enter")
        # The swap line (row 10 for a user-menu item), not the notice before it
        # ("Swapping to Notepad").
        box = self.tmux.wait_for(lambda s: " bytes " in s.text(10) + s.text(11), timeout=6)
        shown = time.monotonic()
        if typed_ahead:
            self.tmux.keys(*typed_ahead)
        message = self.tmux.wait_for(lambda s: "Could not start" in s.all_text(), timeout=6)
        # The swap box for its second on the blank screen, as for any launch.
        self.assertEqual(box.text(5), " " * 80)
        self.assertGreater(time.monotonic() - shown, 0.7)
        first = "Could not start " + named
        width = max(41, len(first) + 2, len(reason) + 2)
        x1 = (80 - width) // 2 + 1
        x2 = x1 + width - 1
        self.assertEqual(message.text(10, x1, x2).strip(), first)
        self.assertEqual(message.text(11, x1, x2).strip(), reason)
        self.assertEqual(message.text(13, x1, x2).strip(), "Press any key to continue")
        self.assertEqual(message.text(9, x1 - 1, x1 - 1) + message.text(14, x2 + 1, x2 + 1),
                         "╔╝")
        self.assertEqual(message.cell(x1, 10).pc_attr(), 0x1F)
        self.assertEqual(message.cell((x1 + x2) // 2, 11).pc_attr(), 0x1E)
        self.assertEqual(message.cell((x1 + x2) // 2, 13).pc_attr(), 0x1A)
        self.assertEqual(self.tmux.pane("#{cursor_flag}"), "0")
        # It waits: keys typed ahead were dropped, not taken as the answer.
        time.sleep(1.0)
        self.assertIn(first, self.tmux.capture().all_text())
        self.tmux.keys("x")
        self.tmux.wait_for(lambda s: s.page_cells() == before.page_cells())
        self.assertEqual(self.tmux.pane("#{cursor_flag}"), "0")

    def log_lines(self):
        with open(self.log) as f:
            # After the time, the process and who started it ("user=... node=...: ").
            return [line.split("]: ", 1)[1].split(": ", 1)[1] for line in f.read().splitlines()]


class FailedStartTest(LaunchCase):
    def test_each_menu_tells_a_start_that_failed(self):
        self.write("shell/wcmodem.exe", MZ_HEADER, 0o755)
        self.write("shell/wcrepair.exe", "#!/bin/sh\n", 0o644)
        self.write("notexec", "#!/bin/sh\n", 0o644)
        os.makedirs(os.path.join(self.work, "tools"))
        self.write("shell/pelmorix.dat", menu_file([
            (dos_name(os.path.join(self.work, "tools")), "NODE.EXE", "", "Node status")]))
        self.write("shell/pelmorix.edt", dos_name(self.work) + "\r\nedit.exe\r\n")
        self.start(COMSPEC=os.path.join(self.work, "notexec"))

        # Wc-Utils: a missing utility, one without execute permission, a DOS program.
        self.tmux.keys("w", "Down", "Down")
        before = self.tmux.wait_for(self.highlighted(10, 5))
        self.launch_fails(before, "wcfile.exe", "not found", typed_ahead=("a", "Enter"))
        self.tmux.keys("Down")
        before = self.tmux.wait_for(self.highlighted(10, 6))
        self.launch_fails(before, "wcmodem.exe",
                          "a DOS program, and no PELMORIX_DOS_RUNNER is set")
        self.tmux.keys("End", "Up")
        before = self.tmux.wait_for(self.highlighted(10, 11))
        self.launch_fails(before, "wcrepair.exe", "not executable")
        self.tmux.keys("Escape")

        # UserMenu: an item whose program is missing in its directory.
        self.tmux.wait_for(lambda s: s.text(3, 8, 20) != " Makewild    ")
        self.tmux.keys("u")
        before = self.tmux.wait_for(lambda s: s.text(3, 22, 41) == " 1 Node status      ")
        self.launch_fails(before, "NODE.EXE", "not found")
        self.tmux.keys("Escape")

        # Editor, Use Editor: the editor's program is missing; the parameter's Enter
        # starts it.
        self.tmux.wait_for(lambda s: "Node status" not in s.all_text())
        self.tmux.keys("e", "End")
        before = self.tmux.wait_for(self.highlighted(38, 7))
        self.tmux.keys("Enter")
        self.tmux.wait_for(lambda s: "Parameter ?" in s.text(10))
        self.launch_fails(before, "edit.exe", "not found")
        self.tmux.keys("Escape")

        # System: the command shell without execute permission, the missing notepad.
        self.tmux.wait_for(lambda s: s.text(3, 36, 53) != " Add Menu Items   ")
        self.tmux.keys("s")
        before = self.tmux.wait_for(self.highlighted(52, 3))
        self.launch_fails(before, os.path.join(self.work, "notexec"), "not executable")
        self.tmux.keys("Down")
        before = self.tmux.wait_for(self.highlighted(52, 4))
        self.launch_fails(before, "scriblet.exe", "not found")

        self.assertEqual([line.split(": ", 1)[1] for line in self.log_lines()], [
            "not run, DOS error 2 (file not found)",
            "not run, DOS error 11 (bad format: Exec format error)",
            "not run, DOS error 5 (access denied: Permission denied)",
            "not run, DOS error 2 (file not found)",
            "not run, DOS error 2 (file not found)",
            "not run, DOS error 5 (access denied: Permission denied)",
            "not run, DOS error 2 (file not found)",
        ])

    def test_a_missing_item_path_keeps_its_own_notice_alone(self):
        self.write("shell/pelmorix.dat", menu_file([("C:\\no\\such\\dir", "NODE.EXE", "", "Gone")]))
        self.start()
        self.tmux.keys("u")
        before = self.tmux.wait_for(lambda s: s.text(3, 22, 41) == " 1 Gone             ")
        self.tmux.keys("Enter")
        box = self.tmux.wait_for(lambda s: "PATH NOT FOUND!" in s.text(10))
        self.assertEqual(box.text(10, 30, 50), "   PATH NOT FOUND!   ")
        self.tmux.wait_for(lambda s: s.page_cells() == before.page_cells(), timeout=3)
        time.sleep(0.5)
        self.assertNotIn("Could not start", self.tmux.capture().all_text())
        self.assertFalse(os.path.exists(self.log))


class DosRunnerTest(LaunchCase):
    def test_dos_programs_go_to_the_runner_with_their_parameters_and_drives(self):
        runner = self.write("bin/test-runner", RUNNER, 0o755)
        self.write("shell/wcmodem.exe", MZ_HEADER, 0o755)
        self.write("shell/wcpro.exe", MZ_HEADER, 0o644)
        tools = os.path.join(self.work, "tools")
        self.write("tools/TOOL.COM", COM_CODE, 0o644)
        self.write("shell/pelmorix.dat", menu_file([("D:\\tools", "tool.com", "/N:1 \"a b\"",
                                                     "Tool")]))
        self.start(PELMORIX_DOS_RUNNER='test-runner -conf "my file"',
                   PATH=os.path.join(self.work, "bin") + ":/usr/bin:/bin",
                   PELMORIX_DRIVES=f"D={self.work};q=relative")

        # A utility: an MZ executable with execute permission, in the shell's directory.
        self.tmux.keys("w", "Down", "Down", "Down")
        before = self.tmux.wait_for(self.highlighted(10, 6))
        self.tmux.keys("Enter")
        self.assertEqual(self.runner_out(), [
            self.shell_dir, "[-conf]", "[my file]",
            "[" + os.path.join(self.shell_dir, "wcmodem.exe") + "]", f"C=/;D={self.work}"])
        self.tmux.wait_for(lambda s: s.page_cells() == before.page_cells())
        # WcPro: the same without execute permission, with the parameter typed.
        self.tmux.keys("Down", "Enter")
        self.tmux.wait_for(lambda s: "Parameter ===>" in s.text(21))
        self.tmux.text_in("/x")
        self.tmux.keys("Enter")
        self.assertEqual(self.runner_out()[3:5],
                         ["[" + os.path.join(self.shell_dir, "wcpro.exe") + "]", "[/x]"])
        self.tmux.keys("Escape")

        # A user-menu item: a .COM file on drive D:, run in its own directory.
        self.tmux.wait_for(lambda s: s.text(3, 8, 20) != " Makewild    ")
        self.tmux.keys("u")
        before = self.tmux.wait_for(lambda s: s.text(3, 22, 41) == " 1 Tool             ")
        self.tmux.keys("Enter")
        self.assertEqual(self.runner_out(), [
            tools, "[-conf]", "[my file]", "[" + os.path.join(tools, "TOOL.COM") + "]",
            "[/N:1]", "[a b]", f"C=/;D={self.work}"])
        self.tmux.wait_for(lambda s: s.page_cells() == before.page_cells())
        time.sleep(0.5)
        self.assertNotIn("Could not start", self.tmux.capture().all_text())

        self.assertTrue(self.log_lines()[0].startswith(
            f'"wcmodem.exe" found "{self.shell_dir}/wcmodem.exe" through "{runner}" '
            f'in "{self.shell_dir}": ran, exit code 4, '), self.log_lines()[0])
        self.assertIn(f'through "{runner}" in "{tools}": ran, exit code 4', self.log_lines()[2])

    def test_a_runner_that_cannot_start_is_told(self):
        self.write("shell/wcmodem.exe", MZ_HEADER, 0o755)
        self.start(PELMORIX_DOS_RUNNER="/no/such/runner")
        self.tmux.keys("w", "Down", "Down", "Down")
        before = self.tmux.wait_for(self.highlighted(10, 6))
        self.launch_fails(before, "wcmodem.exe", "its DOS runner: not found")
        self.assertIn('through "/no/such/runner"', self.log_lines()[0])

    def test_the_example_runner_hands_dosbox_the_drives_and_the_program(self):
        # A stand-in for dosbox that writes down its arguments, one a line.
        self.write("bin/dosbox", '#!/bin/sh\nprintf "%s\\n" "$@" > "$OUT/dosbox.out"\n', 0o755)
        tools = os.path.join(self.work, "my tools")
        self.write("my tools/GO.BAT", "@echo off\r\n", 0o644)
        self.write("shell/pelmorix.dat", menu_file([("D:\\my tools", "go.bat", "/N:1  x",
                                                     "Batch")]))
        self.start(PELMORIX_DOS_RUNNER=DOSBOX_RUNNER, DISPLAY=":99",
                   PATH=os.path.join(self.work, "bin") + ":/usr/bin:/bin",
                   PELMORIX_DRIVES=f"D={self.work};E=/tmp")
        self.tmux.keys("u")
        before = self.tmux.wait_for(lambda s: s.text(3, 22, 41) == " 1 Batch            ")
        self.tmux.keys("Enter")
        path = os.path.join(self.out, "dosbox.out")
        self.tmux.wait_for(lambda s: os.path.exists(path) and s.page_cells() == before.page_cells())
        with open(path) as f:
            self.assertEqual(f.read().splitlines(), [
                "-c", f'mount c "{tools}"', "-c", f'mount D "{self.work}"', "-c", 'mount E "/tmp"',
                "-c", "c:", "-c", "call GO.BAT /N:1 x", "-c", "exit"])

    def runner_out(self, timeout=5.0):
        path = os.path.join(self.out, "runner.out")
        deadline = time.monotonic() + timeout
        while not os.path.exists(path):
            if time.monotonic() > deadline:
                raise AssertionError("the runner never ran")
            time.sleep(0.03)
        with open(path) as f:
            lines = f.read().splitlines()
        os.remove(path)
        return lines


class CommandShellTest(LaunchCase):
    def test_a_login_shell_of_pelmorix_gives_way_to_bin_sh(self):
        # Pelmorix as the login shell: SHELL names it, and COMSPEC is not set.
        self.start(prelude="unset COMSPEC;", SHELL=os.path.realpath(SHELL))
        self.tmux.keys("s")
        before = self.tmux.wait_for(self.highlighted(52, 3))
        self.tmux.keys("Enter")
        self.tmux.wait_for(lambda s: "Type EXIT" in s.text(10))
        # sh's prompt, # for root and $ for anyone else.
        self.tmux.wait_for(lambda s: s.text(1)[:2] in ("# ", "$ "), timeout=6)
        self.tmux.text_in('echo "$0" > "$OUT/shell.out"; exit')
        self.tmux.keys("Enter")
        self.tmux.wait_for(lambda s: s.page_cells() == before.page_cells(), timeout=5)
        with open(os.path.join(self.out, "shell.out")) as f:
            self.assertEqual(f.read(), "/bin/sh\n")
        self.assertTrue(self.log_lines()[0].startswith('"/bin/sh" found "/bin/sh"'))


if __name__ == "__main__":
    SHELL = sys.argv.pop(1)
    DOSBOX_RUNNER = sys.argv.pop(1)
    unittest.main()
