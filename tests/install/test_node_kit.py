"""The node kit of the examples: node-start.sh sets the node's variables and a
terminal type the shell can drive, then starts pelmorix in the board's
directory; tmux-nodes.sh starts N such nodes in one directory, each in a window
of 80 x 25.

usage: test_node_kit.py <examples-dir> <pelmorix>
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

EXAMPLES = None
PELMORIX = None


class NodeKitTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="pelmorix-kit-")
        self.board = os.path.join(self.scratch, "board")
        self.bin = os.path.join(self.scratch, "bin")
        os.mkdir(self.board)
        os.mkdir(self.bin)
        self.env = {"PATH": self.bin + ":" + os.environ["PATH"], "HOME": self.scratch,
                    "BBS_DIR": self.board, "LANG": "C.UTF-8",
                    # A tmux server of the test's own, wherever the test runs.
                    "TMUX_TMPDIR": self.scratch}

    def tearDown(self):
        subprocess.run(["tmux", "kill-server"], env=self.env, capture_output=True)
        shutil.rmtree(self.scratch)

    def node_start(self, args, term):
        env = dict(self.env)
        if term is not None:
            env["TERM"] = term
        return subprocess.run([os.path.join(EXAMPLES, "node-start.sh")] + args, env=env,
                              stdin=subprocess.DEVNULL, capture_output=True, text=True,
                              timeout=10)

    def test_node_start_sets_the_node_and_a_terminal_type_it_can_drive(self):
        # A stand-in pelmorix that tells what it was started with.
        with open(os.path.join(self.bin, "pelmorix"), "w") as f:
            f.write('#!/bin/sh\necho "$(pwd) $Wcnodeid $Wcportid $TERM $PELMORIX_LOG"\n')
        os.chmod(os.path.join(self.bin, "pelmorix"), 0o755)
        rows = [
            (["2"], "xterm", "2 0 xterm"),
            (["3", "1"], "SyncTERM", "3 1 SyncTERM"),
            (["999", "99"], "ansi-bbs", "999 99 ansi-bbs"),
            (["1"], None, "1 0 ansi-bbs"),
            (["1"], "", "1 0 ansi-bbs"),
            (["1"], "dumb", "1 0 ansi-bbs"),
            (["1"], "no-such-terminal-type", "1 0 ansi-bbs"),
        ]
        for args, term, expected in rows:
            with self.subTest(args=args, term=term):
                result = self.node_start(args, term)
                self.assertEqual(result.returncode, 0, result.stderr)
                node = args[0]
                self.assertEqual(result.stdout,
                                 f"{self.board} {expected} {self.board}/node{node}.log\n")

    def test_node_start_refuses_what_is_no_node(self):
        for args in [[], ["0"], ["01"], ["1000"], ["x"], ["1", "100"], ["1", "-1"], ["1", "2", "3"]]:
            with self.subTest(args=args):
                result = self.node_start(args, "xterm")
                self.assertEqual((result.returncode, result.stdout), (2, ""))
                self.assertIn("usage: node-start.sh <node> [<port>]", result.stderr)
        os.rmdir(self.board)
        result = self.node_start(["1"], "xterm")
        self.assertEqual((result.returncode, result.stdout), (1, ""))
        self.assertIn("the board's directory", result.stderr)

    def tmux(self, *args):
        return subprocess.run(["tmux"] + list(args), env=self.env, check=True,
                              capture_output=True, text=True).stdout

    def wait_for_text(self, window, text, present=True, timeout=15):
        deadline = time.monotonic() + timeout
        while True:
            screen = self.tmux("capture-pane", "-p", "-t", f"bbs:{window}")
            if (text in screen) == present:
                return
            if time.monotonic() > deadline:
                self.fail(f"{window}: {text!r} {'never came' if present else 'stayed'}:\n{screen}")
            time.sleep(0.1)

    def test_tmux_nodes_starts_two_nodes_in_one_directory(self):
        os.symlink(PELMORIX, os.path.join(self.bin, "pelmorix"))
        # Makewild of Wc-Utils: records the node it ran for.
        with open(os.path.join(self.board, "makewild.exe"), "w") as f:
            f.write('#!/bin/sh\necho "$Wcnodeid $Wcportid" > "ran-$Wcnodeid"\n')
        os.chmod(os.path.join(self.board, "makewild.exe"), 0o755)
        result = subprocess.run([os.path.join(EXAMPLES, "tmux-nodes.sh"), "2"], env=self.env,
                                stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                timeout=20)
        self.assertEqual(result.returncode, 0, result.stderr)
        windows = self.tmux("list-windows", "-t", "bbs", "-F",
                            "#{window_name} #{window_width}x#{window_height} #{window-size}")
        self.assertEqual(windows.split("\n")[:2], ["node1 80x25 manual", "node2 80x25 manual"])
        for node in (1, 2):
            self.wait_for_text(f"node{node}", "Wc-Utils")
            self.tmux("send-keys", "-t", f"bbs:node{node}", "Enter")
            self.wait_for_text(f"node{node}", "Makewild")
            self.tmux("send-keys", "-t", f"bbs:node{node}", "Enter")
        for node in (1, 2):
            path = os.path.join(self.board, f"ran-{node}")
            deadline = time.monotonic() + 10
            while not os.path.exists(path) and time.monotonic() < deadline:
                time.sleep(0.1)
            with open(path) as f:
                self.assertEqual(f.read(), f"{node} 0\n")
        for node in (1, 2):
            self.wait_for_text(f"node{node}", "Makewild")
            # Esc and q one after the other would come as one key, Alt-Q.
            self.tmux("send-keys", "-t", f"bbs:node{node}", "Escape")
            self.wait_for_text(f"node{node}", "Makewild", present=False)
            self.tmux("send-keys", "-t", f"bbs:node{node}", "q")
        deadline = time.monotonic() + 10
        while subprocess.run(["tmux", "has-session", "-t", "bbs"], env=self.env,
                             capture_output=True).returncode == 0:
            self.assertLess(time.monotonic(), deadline, "the nodes did not end on q")
            time.sleep(0.1)


if __name__ == "__main__":
    EXAMPLES = os.path.abspath(sys.argv[1])
    PELMORIX = os.path.abspath(sys.argv[2])
    unittest.main(argv=sys.argv[:1], verbosity=2)
