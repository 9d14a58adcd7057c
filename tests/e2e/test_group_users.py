"""Nodes as real users of one group: accounts made for the test with groupadd and
useradd (each with his own primary group, as Debian gives it, and the BBS group
beside it; umask 002), removed again afterwards whatever happens. The real notepad
and shell run in tmux as those users (setpriv) in a group directory without setgid,
where every new file a user makes gets his own group. Needs root."""

import os
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from readiness import notepad_ready, wait_file  # noqa: E402
from test_nodes import (ITEM, NOTE, bar_ready, enter_item, enter_note, figures,  # noqa: E402
                        menu_item, short_string)
from tmux_screen import TmuxScreen  # noqa: E402

PELMORIX = None  # set from the command line
SCRIBLET = None

SWAP = "SWAP.$$$"
ROUNDS = 4

# The child the shell starts from Wc-Utils: notes that it ran, and takes a moment.
CHILD = """#!/bin/sh
echo ran >> "$NODE_LOG"
sleep 0.5
"""


def note_record(text, topic):
    record = bytearray(NOTE)
    record[1:257] = short_string(text, 255)
    record[275:301] = short_string(topic, 25)
    return bytes(record)


def table(records, size):
    """A file of records after a header record holding the count in its second byte."""
    return bytes([0, len(records)]) + bytes(size - 2) + b"".join(records)


def fields(data, size, offsets):
    rows = [data[k:k + size] for k in range(size, len(data), size)]
    return [tuple(r[o + 1:o + 1 + r[o]].decode("cp437") for o in offsets) for r in rows]


def run(*argv):
    return subprocess.run(argv, capture_output=True, text=True)


def remove_user(name):
    """userdel refuses a user with a process left (a child of a killed shell still
    sleeping): his processes get a moment to end, then are killed one by one; the
    user goes in any case."""
    for wait_s in (3, 2):
        deadline = time.monotonic() + wait_s
        pids = run("pgrep", "-u", name).stdout.split()
        while pids and time.monotonic() < deadline:
            time.sleep(0.05)
            pids = run("pgrep", "-u", name).stdout.split()
        for pid in pids:
            try:
                os.kill(int(pid), signal.SIGKILL)
            except ProcessLookupError:
                pass
    if run("userdel", name).returncode != 0:
        run("userdel", "--force", name)


@unittest.skipUnless(os.geteuid() == 0, "making users needs root")
@unittest.skipUnless(all(shutil.which(p) for p in ("useradd", "groupadd", "userdel", "groupdel",
                                                     "setpriv")),
                     "needs useradd, groupadd, userdel, groupdel and setpriv")
class GroupUsersCase(unittest.TestCase):
    def setUp(self):
        tag = f"{os.getpid() % 100000}"
        self.group = f"pmxbbs{tag}"
        self.alice, self.bob = f"pmxa{tag}", f"pmxb{tag}"
        self.make_group(self.group)
        for user in (self.alice, self.bob):
            self.make_user(user)
        self.gid = int(run("getent", "group", self.group).stdout.split(":")[2])
        # Reachable by the users: the programs and the directories they work in.
        self.top = tempfile.mkdtemp(prefix="pelmorix-group-")
        self.addCleanup(shutil.rmtree, self.top, True)
        os.chmod(self.top, 0o755)
        bin_dir = os.path.join(self.top, "bin")
        os.mkdir(bin_dir)
        for program in (PELMORIX, SCRIBLET):
            shutil.copy(program, bin_dir)
        self.pelmorix = os.path.join(bin_dir, os.path.basename(PELMORIX))
        self.scriblet = os.path.join(bin_dir, os.path.basename(SCRIBLET))

    def make_group(self, name):
        result = run("groupadd", name)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.addCleanup(run, "groupdel", name)

    def make_user(self, name):
        result = run("useradd", "--no-create-home", "--user-group", "--groups", self.group,
                     "--shell", "/bin/sh", name)
        self.assertEqual(result.returncode, 0, result.stderr)
        # Cleanups run last first: the user goes, then his own group if it stayed.
        self.addCleanup(lambda: run("getent", "group", name).returncode == 0
                        and run("groupdel", name))
        self.addCleanup(remove_user, name)

    def uid(self, user):
        return int(run("id", "-u", user).stdout)

    def directory(self, name, mode, gid=None):
        path = os.path.join(self.top, name)
        os.mkdir(path)
        os.chown(path, 0, self.gid if gid is None else gid)
        os.chmod(path, mode)
        return path

    def file(self, path, content, user, mode):
        with open(path, "wb") as f:
            f.write(content)
        os.chown(path, self.uid(user), self.gid)
        os.chmod(path, mode)

    def start(self, user, program, directory, env=None):
        argv = ["env", "-u", "PELMORIX_SHELL", "setpriv", f"--reuid={user}", f"--regid={user}",
                "--init-groups", "sh", "-c", 'umask 002 && cd "$1" && exec "$2"', "sh",
                directory, program]
        tmux = TmuxScreen(argv, env=env or {})
        self.addCleanup(tmux.close)
        return tmux

    def may_read_and_write(self, user, path):
        return run("setpriv", f"--reuid={user}", f"--regid={user}", "--init-groups",
                   "test", "-r", path, "-a", "-w", path).returncode == 0

    def assert_still_the_groups(self, path):
        info = os.stat(path)
        name = os.path.basename(path)
        self.assertEqual(info.st_gid, self.gid, f"{name}: group")
        self.assertEqual(stat.S_IMODE(info.st_mode), 0o664, f"{name}: mode")
        for user in (self.alice, self.bob):
            self.assertTrue(self.may_read_and_write(user, path), f"{name}: {user} locked out")


class TurnsTest(GroupUsersCase):
    def setUp(self):
        super().setUp()
        # The directory: the group's, 0775, no setgid. The files were made
        # by alice and given to the group.
        self.bbs = self.directory("bbs", 0o775)
        self.notes = os.path.join(self.bbs, "pelmorix.msg")
        self.items = os.path.join(self.bbs, "pelmorix.dat")
        self.file(self.notes, table([note_record("the first note", "First")], NOTE), self.alice,
                  0o664)
        self.file(self.items, table([menu_item("C:\\ONE", "ONE.EXE", "", "One")], ITEM),
                  self.alice, 0o664)
        # The notepad's guard takes the swap file as the shell's sign, when it may
        # open it for writing.
        self.file(os.path.join(self.bbs, SWAP), b"", self.alice, 0o664)

    def stored_notes(self):
        with open(self.notes, "rb") as f:
            return [text for text, in fields(f.read(), NOTE, (1,))]

    def stored_items(self):
        with open(self.items, "rb") as f:
            return [exe for exe, in fields(f.read(), ITEM, (66,))]

    def add_note(self, pad, text):
        enter_note(pad, text)
        pad.keys("Enter")
        pad.wait_for(lambda s: notepad_ready(s) and "Add new" not in s.text(6), timeout=10)

    def add_item(self, shell, exe):
        enter_item(shell, exe, exe.split(".")[0])
        shell.keys("Enter")
        shell.wait_for(lambda s: "Add new records" not in s.all_text() and "Add Menu" in s.text(3),
                       timeout=10)
        # Apart, so that Esc is not taken for the start of Alt-E.
        shell.keys("Escape")
        shell.wait_for(lambda s: "Add Menu" not in s.text(3))

    def test_two_users_taking_turns_keep_every_note_and_item_and_the_files_the_groups(self):
        pads = {user: self.start(user, self.scriblet, self.bbs) for user in (self.alice, self.bob)}
        for pad in pads.values():
            pad.wait_for(notepad_ready, timeout=15)
        expected = ["the first note"]
        for turn in range(ROUNDS):
            for user, pad in pads.items():
                text = f"{user[:4]} note {turn}"
                self.add_note(pad, text)
                expected.append(text)
                self.assertEqual(self.stored_notes(), expected)
                self.assert_still_the_groups(self.notes)
        for pad in pads.values():
            pad.keys("End", "Enter")
            self.assertEqual(pad.exit_code(timeout=10), 1)

        shells = {user: self.start(user, self.pelmorix, self.bbs) for user in (self.alice, self.bob)}
        for shell in shells.values():
            shell.wait_for(bar_ready, timeout=15)
        expected_items = ["ONE.EXE"]
        for turn in range(ROUNDS):
            for user, shell in shells.items():
                exe = f"{user[3]}{turn}.EXE"
                self.add_item(shell, exe)
                expected_items.append(exe)
                self.assertEqual(self.stored_items(), expected_items)
                self.assert_still_the_groups(self.items)
        for shell in shells.values():
            shell.keys("q")
            self.assertEqual(shell.exit_code(timeout=10), 0)
        figures(f"2 users of one group taking turns, {ROUNDS} rounds each, directory 0775 "
                f"without setgid: {len(self.stored_notes())} notes, {len(self.stored_items())} "
                f"items, both files still the group's 0664")
        self.assertEqual(sorted(os.listdir(self.bbs)), [SWAP, "pelmorix.dat", "pelmorix.msg"])


class LeftoverSwapFileTest(GroupUsersCase):
    def node_env(self, user):
        # What each user's child notes, and each user's launch log, in files of his own.
        for name in (f"{user}.ran", f"{user}.log"):
            path = os.path.join(self.top, name)
            open(path, "w").close()
            os.chown(path, self.uid(user), self.gid)
        return {"PELMORIX_EMS": "off", "NODE_LOG": os.path.join(self.top, f"{user}.ran"),
                "PELMORIX_LOG": os.path.join(self.top, f"{user}.log")}

    def launches(self, user):
        with open(os.path.join(self.top, f"{user}.ran")) as f:
            return len(f.read().split())

    def log(self, user):
        with open(os.path.join(self.top, f"{user}.log")) as f:
            return f.read()

    def bbs_with_child(self, mode, gid=None):
        bbs = self.directory("bbs", mode, gid)
        child = os.path.join(bbs, "makewild.exe")
        with open(child, "w") as f:
            f.write(CHILD)
        os.chmod(child, 0o755)
        return bbs

    def shell(self, user, bbs):
        shell = self.start(user, self.pelmorix, bbs, self.node_env(user))
        shell.wait_for(bar_ready, timeout=15)
        return shell

    def launch(self, shell):
        """Makewild from Wc-Utils; gives the swap box's text once the screen is back."""
        shell.keys("w", "Enter")
        box = shell.wait_for(lambda s: "bytes to disk" in s.all_text(), timeout=10).all_text()
        shell.wait_for(lambda s: "bytes to disk" not in s.all_text() and "Makewild" in s.text(3),
                       timeout=10)
        return box

    def kill_while_its_child_runs(self, shell, user):
        shell.keys("w", "Enter")
        wait_file(os.path.join(self.top, f"{user}.ran"))
        while self.launches(user) == 0:
            time.sleep(0.01)
        os.kill(shell.program_pid(), signal.SIGKILL)
        self.assertIsNotNone(shell.exit_code(timeout=10))

    def test_a_killed_nodes_swap_file_is_taken_over_by_another_users_shell(self):
        bbs = self.bbs_with_child(0o775)
        swap = os.path.join(bbs, SWAP)
        bobs = self.shell(self.bob, bbs)
        self.kill_while_its_child_runs(bobs, self.bob)
        info = os.stat(swap)
        self.assertEqual((info.st_uid, stat.S_IMODE(info.st_mode)), (self.uid(self.bob), 0o600))

        alices = self.shell(self.alice, bbs)
        box = self.launch(alices)
        self.assertNotIn("Unable to allocate swap space", box)
        self.assertEqual(self.launches(self.alice), 1)
        self.assertEqual(os.stat(swap).st_uid, self.uid(self.alice))
        alices.keys("Escape")
        alices.wait_for(lambda s: "Makewild" not in s.text(3))
        alices.keys("q")
        self.assertEqual(alices.exit_code(timeout=10), 0)
        figures("bob's shell killed with -9 while its child ran; alice's shell in the same "
                "0775 group directory took his 0600 swap file over and launched")
        self.assertFalse(os.path.exists(swap))

    def test_a_held_swap_file_or_one_in_a_sticky_directory_stays_and_the_log_says_why(self):
        rows = [
            ("held by bob's live shell", 0o775, None, False, "held by a running shell"),
            ("left in a sticky directory", 0o1777, 0, True, "the directory is sticky"),
        ]
        for what, mode, gid, kill, why in rows:
            with self.subTest(what):
                bbs = self.bbs_with_child(mode, gid)
                bobs = self.shell(self.bob, bbs)
                if kill:
                    self.kill_while_its_child_runs(bobs, self.bob)
                else:
                    self.launch(bobs)
                alices = self.shell(self.alice, bbs)
                box = self.launch(alices)
                self.assertIn("Unable to allocate swap space", box)
                self.assertEqual(self.launches(self.alice), 0)
                self.assertEqual(os.stat(os.path.join(bbs, SWAP)).st_uid, self.uid(self.bob))
                log = self.log(self.alice)
                self.assertIn(f'"{bbs}/{SWAP}": no swap file: the swap file is {self.bob}\'s', log)
                self.assertIn(why, log)
                for shell in (alices, bobs):
                    shell.close()
                shutil.rmtree(bbs)
                for user in (self.alice, self.bob):
                    os.remove(os.path.join(self.top, f"{user}.ran"))
                    os.remove(os.path.join(self.top, f"{user}.log"))


if __name__ == "__main__":
    PELMORIX = os.path.abspath(sys.argv.pop(1))
    SCRIBLET = os.path.abspath(sys.argv.pop(1))
    unittest.main()
