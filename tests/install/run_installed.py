"""The installed shell, started in an empty directory, reaches the installed
notepad and logs its launches: a utility that is not there, told on the screen,
and the notepad found beside the shell.

usage: run_installed.py <installed-bin-dir> <empty-dir> <log-file>
"""

import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from tmux_screen import TmuxScreen  # noqa: E402


def bar_ready(screen):
    return screen.text(1).startswith("      Wc-Utils") and screen.cell(8, 1).bg == 7


def main():
    bin_dir, empty, log = sys.argv[1:4]
    argv = ["sh", "-c", 'cd "$1" && exec "$2"', "sh", empty, os.path.join(bin_dir, "pelmorix")]
    tmux = TmuxScreen(argv, env={"PELMORIX_LOG": log})
    try:
        tmux.wait_for(bar_ready, timeout=15)
        # Wc-Utils, Makewild: no such utility here, which a message says until a key.
        tmux.keys("Enter")
        tmux.wait_for(lambda s: "Makewild" in s.text(3))
        tmux.keys("Enter")
        tmux.wait_for(lambda s: "Could not start makewild.exe" in s.text(10), timeout=10)
        tmux.keys("x")
        tmux.wait_for(lambda s: os.path.exists(log), timeout=10)
        tmux.wait_for(lambda s: "Makewild" in s.text(3) and "Could not" not in s.all_text(),
                      timeout=10)
        tmux.keys("Escape")
        tmux.wait_for(lambda s: "Makewild" not in s.text(3))
        # System, Notepad: the notepad installed beside the shell.
        tmux.keys("s")
        tmux.wait_for(lambda s: "Notepad" in s.text(4))
        tmux.keys("Down", "Enter")
        tmux.wait_for(lambda s: "Note Pad Menu" in s.all_text(), timeout=10)
        tmux.keys("Up", "Enter")  # Up from Read is Quit
        tmux.wait_for(lambda s: "Notepad" in s.text(4), timeout=10)
        tmux.keys("Escape")
        tmux.wait_for(lambda s: "Notepad" not in s.text(4))
        tmux.keys("q")
        code = tmux.exit_code(timeout=10)
    finally:
        tmux.close()
    if code != 0:
        sys.exit(f"the installed shell ended with {code}")
    with open(log) as f:
        lines = f.read().splitlines()
    expected = [
        r'"makewild\.exe" in "%s": not run, DOS error 2 \(file not found\)$' % re.escape(empty),
        r'"C:%s" found "%s" in "%s": ran, exit code 1, ' % (
            re.escape(os.path.join(bin_dir, "scriblet").replace("/", "\\")),
            re.escape(os.path.join(bin_dir, "scriblet")), re.escape(empty)),
    ]
    if len(lines) != len(expected) or not all(
            re.search(pattern, line) for pattern, line in zip(expected, lines)):
        sys.exit("the launch log is not as expected:\n" + "\n".join(lines))
    print("the installed shell ran the installed notepad from an empty directory")


if __name__ == "__main__":
    main()
