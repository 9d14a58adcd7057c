"""The shell as a menu account's login shell: started as a login shell
(argv[0] beginning with '-') it runs as usual; asked to run a command with -c,
as sshd asks for `ssh host command`, scp and rsync, it refuses on standard error
with exit code 2, on a terminal or off it, whatever else is on the command line.

usage: test_login_shell.py <pelmorix>
"""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from tmux_screen import TmuxScreen  # noqa: E402
from test_options import run_on_pty  # noqa: E402

PELMORIX = None
REFUSAL = b"pelmorix: a menu account runs no commands (-c refused)\n"


class LoginShellTest(unittest.TestCase):
    def test_a_command_is_refused(self):
        for argv in [["-c", "ls"], ["-c"], ["-c", "scp -t /tmp"], ["--help", "-c", "ls"],
                     ["--version", "-c", "ls"], ["x", "-c", "rsync --server ."]]:
            with self.subTest(argv=argv, terminal=False):
                result = subprocess.run([PELMORIX] + argv, stdin=subprocess.DEVNULL,
                                        capture_output=True, timeout=10)
                self.assertEqual((result.returncode, result.stdout, result.stderr),
                                 (2, b"", REFUSAL))
            with self.subTest(argv=argv, terminal=True):
                # Refused before the terminal is touched: no escape sequence, the modes kept.
                code, output, before, after = run_on_pty([PELMORIX] + argv)
                self.assertEqual((code, output), (2, REFUSAL.replace(b"\n", b"\r\n")))
                self.assertEqual(before, after)

    def test_a_login_shell_runs_as_usual(self):
        # login and sshd start it as "-pelmorix"; the user can quit as always.
        tmux = TmuxScreen(["bash", "-c", 'exec -a -pelmorix "$0"', PELMORIX])
        try:
            tmux.wait_for(lambda s: s.text(1).startswith("      Wc-Utils"), timeout=15)
            with open(f"/proc/{tmux.program_pid()}/cmdline", "rb") as f:
                self.assertEqual(f.read(), b"-pelmorix\0")
            tmux.keys("q")
            self.assertEqual(tmux.exit_code(timeout=10), 0)
        finally:
            tmux.close()


if __name__ == "__main__":
    PELMORIX = os.path.abspath(sys.argv[1])
    unittest.main(argv=sys.argv[:1], verbosity=2)
