"""A BBS directory that several users share, with real users (numeric ids through
setpriv, no accounts) and real permissions: the real notepad and shell in tmux, run
as alice or bob, with files that the other one planted. Needs root."""

import os
import shutil
import stat
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_screen import TmuxScreen  # noqa: E402

SCRIBLET = None  # set from the command line
PELMORIX = None

ALICE, BOB, NODES = 2001, 2002, 2000
ONE_NOTE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fuzz", "corpus",
                        "note_file", "one_note")
# A private file that reads as a message file of no notes: what a planted link would
# have the notepad replace.
DIARY = b"\x00\x00\x00dear diary" + b"." * 299


def menu_ready(screen):
    return "Note Pad Menu" in screen.text(10) and screen.cell(31, 12).bg is not None


def bar_ready(screen):
    return screen.text(1).startswith("      Wc-Utils") and screen.cell(8, 1).bg == 7


def as_user(uid, program):
    if uid == 0:
        return [program]
    return ["setpriv", f"--reuid={uid}", f"--regid={NODES}", "--clear-groups", program]


@unittest.skipUnless(os.geteuid() == 0 and shutil.which("setpriv"),
                     "becoming other users needs root and setpriv")
class SharedDirectoryTest(unittest.TestCase):
    def setUp(self):
        self.top = tempfile.mkdtemp(prefix="pelmorix-shared-")
        self.addCleanup(shutil.rmtree, self.top, True)
        os.chmod(self.top, 0o755)
        self.alice_dir = self.directory("alice", ALICE, ALICE, 0o700)
        self.diary = os.path.join(self.alice_dir, "diary")
        self.file(self.diary, DIARY, ALICE, ALICE, 0o600)

    def directory(self, name, uid, gid, mode):
        path = os.path.join(self.top, name)
        os.mkdir(path)
        os.chown(path, uid, gid)
        os.chmod(path, mode)
        return path

    def file(self, path, content, uid, gid, mode):
        with open(path, "wb") as f:
            f.write(content)
        os.chown(path, uid, gid)
        os.chmod(path, mode)

    def link(self, path, target, uid):
        os.symlink(target, path)
        os.lchown(path, uid, NODES)

    def start(self, uid, program, directory):
        argv = ["env", "-u", "PELMORIX_SHELL", "sh", "-c", 'cd "$1" && shift && exec "$@"',
                "sh", directory] + as_user(uid, program)
        self.tmux = TmuxScreen(argv, env={"PELMORIX_EMS": "off"})
        self.addCleanup(self.tmux.close)

    def add_note(self):
        self.tmux.keys("Down", "Enter")
        self.tmux.wait_for(lambda s: "Add new message" in s.text(6))
        self.tmux.text_in("Shopping")
        self.tmux.keys("Enter")
        self.tmux.wait_for(lambda s: "Line 1:" in s.text(11))
        self.tmux.text_in("Milk and bread")
        self.tmux.keys("Enter")

    def assert_ended(self, code):
        self.assertEqual(self.tmux.exit_code(timeout=10), code)
        before, after = self.tmux.stty()
        self.assertEqual(before, after)

    def test_a_note_never_goes_through_another_users_link(self):
        # Bob plants the notes file in a sticky shared directory as a link to
        # alice's diary; alice adds a note there.
        bbs = self.directory("bbs", 0, 0, 0o1777)
        self.file(os.path.join(bbs, "SWAP.$$$"), b"", ALICE, NODES, 0o600)
        notes = os.path.join(bbs, "pelmorix.msg")
        self.link(notes, self.diary, BOB)
        self.start(ALICE, SCRIBLET, bbs)
        self.tmux.wait_for(menu_ready, timeout=10)
        self.add_note()
        self.assert_ended(5)
        self.assertIn("Runtime error 5 at rewrite pelmorix.msg", self.tmux.settle().all_text())
        with open(self.diary, "rb") as f:
            self.assertEqual(f.read(), DIARY)
        self.assertEqual(os.readlink(notes), self.diary)
        self.assertEqual(sorted(os.listdir(bbs)), ["SWAP.$$$", "pelmorix.msg"])

    def test_a_note_by_bob_does_not_replace_alices_file_he_cannot_write(self):
        bbs = self.directory("bbs", 0, NODES, 0o2770)
        self.file(os.path.join(bbs, "SWAP.$$$"), b"", BOB, NODES, 0o600)
        notes = os.path.join(bbs, "pelmorix.msg")
        with open(ONE_NOTE, "rb") as f:
            hers = f.read()
        self.file(notes, hers, ALICE, NODES, 0o644)
        self.start(BOB, SCRIBLET, bbs)
        self.tmux.wait_for(menu_ready, timeout=10)
        self.add_note()
        self.assert_ended(5)
        with open(notes, "rb") as f:
            self.assertEqual(f.read(), hers)
        info = os.stat(notes)
        self.assertEqual((info.st_uid, stat.S_IMODE(info.st_mode)), (ALICE, 0o644))
        self.assertEqual(sorted(os.listdir(bbs)), ["SWAP.$$$", "pelmorix.msg"])

    def test_a_fifo_named_like_a_data_file_reads_as_none(self):
        bbs = self.directory("bbs", 0, 0, 0o755)
        os.mkfifo(os.path.join(bbs, "pelmorix.msg"))
        os.mkfifo(os.path.join(bbs, "pelmorix.dat"))
        open(os.path.join(bbs, "SWAP.$$$"), "w").close()
        # The notepad: no notes, and Quit.
        self.start(0, SCRIBLET, bbs)
        started = time.monotonic()
        self.tmux.wait_for(menu_ready, timeout=10)
        self.assertLess(time.monotonic() - started, 5)
        self.tmux.keys("Up", "Enter")
        self.assert_ended(1)
        # The shell: the user menu has no items.
        os.remove(os.path.join(bbs, "SWAP.$$$"))
        self.start(0, PELMORIX, bbs)
        self.tmux.wait_for(bar_ready, timeout=10)
        self.tmux.keys("u")
        self.tmux.wait_for(lambda s: "Use the Add Record option" in s.all_text())
        self.tmux.wait_for(lambda s: "Use the Add Record option" not in s.all_text())
        self.tmux.keys("q")
        self.assert_ended(0)
        for name in ("pelmorix.msg", "pelmorix.dat"):
            self.assertTrue(stat.S_ISFIFO(os.lstat(os.path.join(bbs, name)).st_mode), name)


if __name__ == "__main__":
    SCRIBLET = os.path.abspath(sys.argv.pop(1))
    PELMORIX = os.path.abspath(sys.argv.pop(1))
    unittest.main()
