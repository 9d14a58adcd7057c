"""The signal matrix: SIGINT, SIGTERM, SIGHUP and SIGKILL at each kind of wait of the
real shell and the real notepad in tmux. Each row checks the exit code, the terminal
given back (stty -g before and after) and the swap file; after SIGKILL during a
child the next start takes the stale swap file over and deletes it at its exit.
A hang-up while a child runs hangs the child up too. The rows run side by side, each
in a tmux server of its own."""

import concurrent.futures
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

# A utility that sleeps, marking its start, its end and a hang-up.
SLEEPER = """#!/bin/sh
trap 'touch "$STUB_LOG/hup"; kill $!; exit 1' HUP
touch "$STUB_LOG/started"
sleep 1.5 & wait $!
touch "$STUB_LOG/ended"
"""

SIGNALS = [signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGKILL]


def bar_ready(s):
    return s.text(1).startswith("      Wc-Utils")


class Row:
    def __init__(self, program, state, sig):
        self.program, self.state, self.sig = program, state, sig
        self.work = tempfile.mkdtemp(prefix="pelmorix-signals-")
        self.log = os.path.join(self.work, "log")
        os.makedirs(self.log)

    def __str__(self):
        return f"{self.program} {self.state} {self.sig.name}"

    def start(self):
        program = PELMORIX if self.program == "shell" else SCRIBLET
        argv = ["env", "-u", "PELMORIX_SHELL", "sh", "-c", 'cd "$1" && exec "$2"', "sh",
                self.work, program]
        tmux = TmuxScreen(argv, env={"STUB_LOG": self.log, "PELMORIX_EMS": "off"})
        self.sessions.append(tmux)
        return tmux

    # Brings the program to the row's state; gives back whether a child runs.
    def reach(self, tmux):
        if self.program == "shell":
            if self.state == "pause":
                tmux.wait_for(lambda s: s.all_text().strip() != "", timeout=10)
                return
            tmux.wait_for(bar_ready, timeout=10)
            if self.state == "pull-down":
                tmux.keys("w")
                tmux.wait_for(lambda s: s.cell(10, 3).bg == 2)
            elif self.state == "prompt":
                tmux.keys("w", "Down", "Down", "Down", "Down", "Enter")
                tmux.wait_for(lambda s: "Parameter ===>" in s.text(21))
            elif self.state == "child":
                tmux.keys("w")
                tmux.wait_for(lambda s: s.cell(10, 3).bg == 2)
                tmux.keys("Enter")
                wait_file(os.path.join(self.log, "started"))
        else:
            tmux.wait_for(notepad_ready, timeout=10)
            if self.state == "prompt":
                tmux.keys("Down", "Enter")
                tmux.wait_for(lambda s: "Add new message" in s.text(6))
            elif self.state == "pause":
                tmux.keys("Down", "Down", "Down", "Enter")
                tmux.wait_for(lambda s: "Would you like" in s.all_text())
                tmux.keys("y")
                tmux.wait_for(lambda s: "Deleting Pelmorix.msg" in s.all_text())

    def run(self):
        """The failures of the row, as texts."""
        self.sessions = []
        failures = []
        try:
            with open(os.path.join(self.work, "makewild.exe"), "w") as f:
                f.write(SLEEPER)
            os.chmod(os.path.join(self.work, "makewild.exe"), 0o755)
            swap = os.path.join(self.work, "SWAP.$$$")
            if self.program == "notepad":
                open(swap, "w").close()
                shutil.copy(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fuzz",
                                         "corpus", "note_file", "one_note"),
                            os.path.join(self.work, "pelmorix.msg"))
            tmux = self.start()
            self.reach(tmux)
            pid = tmux.program_pid()
            child = self.state == "child"
            if self.sig == signal.SIGINT and child:
                # Ctrl-C on the terminal reaches the child only; the shell goes on.
                tmux.keys("C-c")
                tmux.wait_for(bar_ready, timeout=5)
                time.sleep(0.3)
                if os.path.exists(os.path.join(tmux.dir, "rc")):
                    failures.append("the shell ended on a Ctrl-C meant for its child")
                    return failures
                os.kill(pid, signal.SIGTERM)
                expected = 128 + signal.SIGTERM
            else:
                os.kill(pid, self.sig)
                expected = {signal.SIGINT: 255, signal.SIGKILL: 128 + 9}.get(self.sig,
                                                                            128 + self.sig)
            code = tmux.exit_code(timeout=10)
            if code != expected:
                failures.append(f"exit code {code}, expected {expected}")
            if child and self.sig == signal.SIGTERM:
                if not os.path.exists(os.path.join(self.log, "ended")):
                    failures.append("the shell ended before its child")
            if child and self.sig == signal.SIGHUP:
                # The terminal is gone: the child is hung up too, not waited for.
                if os.path.exists(os.path.join(self.log, "ended")):
                    failures.append("the child ran on after the hang-up")
                if not os.path.exists(os.path.join(self.log, "hup")):
                    failures.append("the child never got the hang-up")
            if self.sig == signal.SIGINT and not child and "^C" not in tmux.capture().all_text():
                failures.append("no ^C on the terminal")
            if self.sig != signal.SIGKILL:
                before, after = tmux.stty()
                if before != after:
                    failures.append(f"terminal not restored: {before} / {after}")
            left = os.path.exists(swap)
            if self.program == "notepad":
                if not left:
                    failures.append("the notepad removed the shell's swap file")
            elif self.sig == signal.SIGKILL and child:
                if not left:
                    failures.append("no stale swap file after SIGKILL")
                failures += self.restart_cleans_up(swap)
            elif left:
                failures.append("swap file left behind")
        except Exception as error:  # noqa: BLE001 - reported with its row
            failures.append(f"{type(error).__name__}: {error}")
        finally:
            for tmux in self.sessions:
                tmux.close()
            shutil.rmtree(self.work, True)
        return failures

    def restart_cleans_up(self, swap):
        for name in ("started", "ended"):
            wait_file(os.path.join(self.log, name), timeout=5)
            os.remove(os.path.join(self.log, name))
        tmux = self.start()
        self.state = "child"
        self.reach(tmux)
        wait_file(os.path.join(self.log, "ended"))
        tmux.wait_for(bar_ready, timeout=5)
        os.kill(tmux.program_pid(), signal.SIGTERM)
        failures = []
        code = tmux.exit_code(timeout=10)
        if code != 128 + signal.SIGTERM:
            failures.append(f"next start: exit code {code}")
        before, after = tmux.stty()
        if before != after:
            failures.append("next start: terminal not restored")
        if os.path.exists(swap):
            failures.append("next start: the stale swap file is still there")
        return failures


class SignalMatrix(unittest.TestCase):
    def test_matrix(self):
        rows = [Row("shell", state, sig) for state in
                ("bar", "pull-down", "prompt", "pause", "child") for sig in SIGNALS]
        rows += [Row("notepad", state, sig) for state in ("menu", "prompt", "pause")
                 for sig in SIGNALS]
        with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
            results = list(pool.map(lambda row: (str(row), row.run()), rows))
        for name, failures in results:
            with self.subTest(row=name):
                self.assertEqual(failures, [])


if __name__ == "__main__":
    PELMORIX, SCRIBLET = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=sys.argv[:1])
