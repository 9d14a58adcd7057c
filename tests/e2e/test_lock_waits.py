"""Changes that wait for another node's lock: real shells and notepads in one
directory, each in a tmux of its own at 80 x 25, with real holders of the locks
(a notepad stopped with SIGSTOP inside its rewrite, a process holding the lock
file) and lock names taken by a directory, a FIFO or a link. A wait never ends
the program: it goes on until the lock is free or Esc gives the change up, and
an end request ends it at once. Each test prints the figures it counted."""

import glob
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from readiness import notepad_ready  # noqa: E402
from test_nodes import (HOLDER, ITEM, NOTE, bar_ready, enter_item, enter_note, field,  # noqa: E402
                        records)
from tmux_screen import TmuxScreen  # noqa: E402

PELMORIX = None  # set from the command line
SCRIBLET = None
SLOW_SYNC = None

SWAP = "SWAP.$$$"


def figures(text):
    print(f"\n  {text}", file=sys.stderr, flush=True)


def waiting_for(name):
    return lambda s: f"Another node is changing {name}." in s.all_text()


def not_saved(s):
    return "not saved" in s.all_text() and "Press any key" in s.all_text()


class LockCase(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="pelmorix-locks-")
        self.addCleanup(shutil.rmtree, self.work, True)
        self.log = self.path("lock.log")

    def path(self, name):
        return os.path.join(self.work, name)

    def node(self, program, env=None):
        tmux = TmuxScreen(["sh", "-c", 'cd "$1" && exec "$2"', "sh", self.work, program],
                          env={"PELMORIX_EMS": "off", "PELMORIX_LOG": self.log, **(env or {})})
        self.addCleanup(tmux.close)
        if program == SCRIBLET:
            tmux.wait_for(notepad_ready, timeout=15)
        else:
            tmux.wait_for(bar_ready, timeout=15)
        return tmux

    def notepad(self, env=None):
        # The notepad's guard takes the swap file as the shell's sign.
        if not os.path.exists(self.path(SWAP)):
            open(self.path(SWAP), "w").close()
        return self.node(SCRIBLET, env)

    def hold(self, name):
        """A process holding the lock of the data file, as a node inside its rewrite."""
        holder = subprocess.Popen([sys.executable, "-c", HOLDER, self.path(f".{name}.lock")],
                                  stdout=subprocess.PIPE)
        self.addCleanup(holder.stdout.close)
        self.addCleanup(holder.wait)
        self.addCleanup(holder.kill)
        self.assertEqual(holder.stdout.readline().strip(), b"held")
        return holder

    def notes(self):
        if not os.path.exists(self.path("pelmorix.msg")):
            return []
        with open(self.path("pelmorix.msg"), "rb") as f:
            data = f.read()
        self.assertEqual(len(data) % NOTE, 0)
        return [field(r, 1) for r in records(data, NOTE)]

    def items(self):
        if not os.path.exists(self.path("pelmorix.dat")):
            return []
        with open(self.path("pelmorix.dat"), "rb") as f:
            data = f.read()
        self.assertEqual(len(data) % ITEM, 0)
        return [field(r, 97) for r in records(data, ITEM)]

    def editor(self):
        if not os.path.exists(self.path("pelmorix.edt")):
            return None
        with open(self.path("pelmorix.edt"), "rb") as f:
            return f.read()

    def given_up_lines(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log) as f:
            return [line for line in f if "change given up" in line]

    # The changes, typed up to the key that saves them; each gives that key.
    def type_note(self, node, text):
        enter_note(node, text)
        return "Enter"

    def type_item(self, node, name):
        enter_item(node, "PROG.EXE", name)
        return "Enter"

    def type_editor(self, node, exe):
        node.keys("e")
        node.wait_for(lambda s: "Define Editor" in s.all_text())
        node.keys("Down", "Down", "Down", "Enter")
        node.wait_for(lambda s: "Editor to use" in s.all_text())
        node.text_in("C:\\EDIT")
        node.keys("Enter")
        node.text_in(exe)
        return "Enter"

    def back_on_menu(self, node, program):
        if program == SCRIBLET:
            node.wait_for(lambda s: notepad_ready(s) and "Add new" not in s.all_text(), timeout=10)
        else:
            node.wait_for(lambda s: "Add Menu" in s.text(3) and "Add new records" not in
                          s.all_text() and "Editor to use" not in s.all_text(), timeout=10)
            # Back on the bar, where the next change starts.
            node.keys("Escape")
            node.wait_for(lambda s: "Add Menu" not in s.text(3))


class StoppedHolderTest(LockCase):
    def test_a_stopped_holder_ends_nothing_and_both_notes_are_kept(self):
        # The first notepad's rewrite is slow on its sync: stopped there, it holds
        # the lock for as long as it is stopped.
        first = self.notepad({"LD_PRELOAD": SLOW_SYNC, "SLOW_SYNC_MS": "1500"})
        second = self.notepad()
        first.keys(self.type_note(first, "the stopped node's note"))
        deadline = time.monotonic() + 5
        while not glob.glob(self.path(".pelmorix.msg.new-*")):
            self.assertLess(time.monotonic(), deadline, "the first notepad never rewrote")
            time.sleep(0.01)
        holder = first.program_pid()
        os.kill(holder, signal.SIGSTOP)
        self.addCleanup(lambda: subprocess.run(["kill", "-CONT", str(holder)],
                                               stderr=subprocess.DEVNULL))
        second.keys(self.type_note(second, "the waiting node's note"))
        asked = time.monotonic()
        second.wait_for(waiting_for("pelmorix.msg"), timeout=5)
        shown_after = time.monotonic() - asked
        # Longer than any wait ever allowed before: still waiting, still running.
        time.sleep(11)
        screen = second.capture()
        self.assertIn("Esc gives the change up.", screen.all_text())
        self.assertEqual(self.notes(), [])
        os.kill(holder, signal.SIGCONT)
        continued = time.monotonic()
        self.back_on_menu(first, SCRIBLET)
        self.back_on_menu(second, SCRIBLET)
        took = time.monotonic() - continued
        figures(f"a notepad stopped inside its rewrite for {time.monotonic() - asked:.1f} s: the "
                f"other showed the notice after {shown_after:.2f} s, waited, and saved "
                f"{took:.2f} s after the holder went on")
        self.assertGreater(shown_after, 0.8)
        self.assertEqual(sorted(self.notes()),
                         ["the stopped node's note", "the waiting node's note"])
        for node in (first, second):
            node.keys("End", "Enter")
            self.assertEqual(node.exit_code(timeout=10), 1)
        self.assertEqual(sorted(os.listdir(self.work)), [SWAP, "pelmorix.msg"])


class GiveUpTest(LockCase):
    def test_esc_gives_the_change_up_writes_nothing_and_the_program_goes_on(self):
        rows = [
            ("a note", SCRIBLET, "pelmorix.msg", lambda n: self.type_note(n, "never saved"),
             "The note was not saved.", self.notes),
            ("an item", PELMORIX, "pelmorix.dat", lambda n: self.type_item(n, "Never saved"),
             "The item was not saved.", self.items),
            ("the editor", PELMORIX, "pelmorix.edt", lambda n: self.type_editor(n, "NEVER.EXE"),
             "The editor setting was not saved.", self.editor),
        ]
        for what, program, name, change, message, contents in rows:
            with self.subTest(what):
                before = contents()
                holder = self.hold(name)
                node = self.notepad() if program == SCRIBLET else self.node(PELMORIX)
                node.keys(change(node))
                node.wait_for(waiting_for(name), timeout=5)
                node.keys("Escape")
                screen = node.wait_for(not_saved)
                self.assertIn(message, screen.all_text())
                node.keys("x")
                self.back_on_menu(node, program)
                self.assertEqual(contents(), before)
                holder.kill()
                holder.wait()
                # The program goes on: the same change, tried again, is saved.
                node.keys(change(node))
                self.back_on_menu(node, program)
                self.assertNotEqual(contents(), before)
                node.close()
        lines = self.given_up_lines()
        figures(f"Esc in a lock wait for each data file: {len(lines)} given-up lines logged")
        self.assertEqual(len(lines), 3)
        for line, (_, program, name, *_) in zip(lines, rows):
            self.assertIn(f'{os.path.basename(program)}[', line)
            self.assertIn(f'"{name}" in "{self.work}": change given up after ', line)
            self.assertIn("(another node is changing it)", line)


class PlantedLockNameTest(LockCase):
    """A directory, a FIFO or a link at a lock name: two nodes saving at once wait
    with the cause in the notice, and once the name is free both changes are in."""

    PLANTS = [
        ("a directory", lambda p: os.mkdir(p), "is a directory, not a file"),
        ("a FIFO", lambda p: os.mkfifo(p), "is a FIFO, not a file"),
        ("a link", lambda p: os.symlink("elsewhere", p), "is a symbolic link, not a file"),
    ]

    def run_rounds(self, program, name, change, contents, check):
        nodes = [self.notepad() if program == SCRIBLET else self.node(PELMORIX) for _ in range(2)]
        lock = self.path(f".{name}.lock")
        kept = 0
        for k, (what, plant, cause) in enumerate(self.PLANTS):
            with self.subTest(what):
                plant(lock)
                keys = [change(node, f"N{k}{n}") for n, node in enumerate(nodes)]
                before = contents()
                for node, key in zip(nodes, keys):
                    node.keys(key)
                for node in nodes:
                    node.wait_for(lambda s: f"{name} cannot be locked:" in s.all_text()
                                  and f".{name}.lock {cause}." in s.all_text(), timeout=5)
                time.sleep(0.3)
                self.assertEqual(contents(), before)
                self.assertFalse(os.path.exists(self.path("elsewhere")))
                if os.path.isdir(lock) and not os.path.islink(lock):
                    os.rmdir(lock)
                else:
                    os.remove(lock)
                for node in nodes:
                    self.back_on_menu(node, program)
                kept += check(contents(), [f"N{k}{n}" for n in range(2)])
        return kept

    def test_two_notepads_lose_no_note_to_a_non_file_at_the_lock_name(self):
        def check(notes, added):
            for note in added:
                self.assertIn(note, notes)
            return len(added)
        kept = self.run_rounds(SCRIBLET, "pelmorix.msg", self.type_note, self.notes, check)
        figures(f"2 notepads saving at once past a directory, a FIFO and a link at the lock "
                f"name: {kept} of 6 notes kept")
        self.assertEqual(len(self.notes()), 6)

    def test_two_shells_lose_no_item_nor_setting_to_a_non_file_at_the_lock_name(self):
        def item_check(items, added):
            for item in added:
                self.assertIn(item, items)
            return len(added)
        kept = self.run_rounds(PELMORIX, "pelmorix.dat", self.type_item, self.items, item_check)

        def editor_check(setting, added):
            # Both settings were written in turn: the file is one of them, whole.
            self.assertIn(setting, [b"C:\\EDIT\r\n" + a.encode() + b"\r\n" for a in added])
            return 1
        kept_editor = self.run_rounds(PELMORIX, "pelmorix.edt", self.type_editor, self.editor,
                                      editor_check)
        figures(f"2 shells saving at once past a directory, a FIFO and a link at each lock "
                f"name: {kept} of 6 items kept, the editor file whole {kept_editor} of 3 times")
        self.assertEqual(len(self.items()), 6)


class EndRequestTest(LockCase):
    def test_an_end_request_in_a_lock_wait_ends_the_node_at_once_with_its_code(self):
        rows = [
            (SCRIBLET, "pelmorix.msg", lambda n: self.type_note(n, "never saved"),
             signal.SIGTERM, 143),
            (PELMORIX, "pelmorix.dat", lambda n: self.type_item(n, "Never saved"),
             signal.SIGTERM, 143),
            (PELMORIX, "pelmorix.edt", lambda n: self.type_editor(n, "NEVER.EXE"),
             signal.SIGHUP, 129),
        ]
        took = []
        for program, name, change, sig, code in rows:
            with self.subTest(f"{os.path.basename(program)} {sig.name}"):
                holder = self.hold(name)
                node = self.notepad() if program == SCRIBLET else self.node(PELMORIX)
                node.keys(change(node))
                node.wait_for(waiting_for(name), timeout=5)
                sent = time.monotonic()
                os.kill(node.program_pid(), sig)
                self.assertEqual(node.exit_code(timeout=3), code)
                took.append(time.monotonic() - sent)
                self.assertFalse(os.path.exists(self.path(name)))
                self.assertEqual(glob.glob(self.path(".*.new-*")), [])
                holder.kill()
                holder.wait()
                node.close()
                if os.path.exists(self.path(f".{name}.lock")):
                    os.remove(self.path(f".{name}.lock"))
        figures("an end request during a lock wait: ended after "
                + ", ".join(f"{t:.2f} s" for t in took))
        for t in took:
            self.assertLess(t, 1.0)


if __name__ == "__main__":
    PELMORIX = os.path.abspath(sys.argv.pop(1))
    SCRIBLET = os.path.abspath(sys.argv.pop(1))
    SLOW_SYNC = os.path.abspath(sys.argv.pop(1))
    unittest.main()
