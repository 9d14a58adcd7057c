"""Several nodes in one directory: real shells and notepads side by side, each in
a tmux of its own at 80 x 25, working at the same moment on one swap file name and
one set of data files. Each test prints the figures it counted."""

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
from tmux_screen import TmuxScreen  # noqa: E402

PELMORIX = None  # set from the command line
SCRIBLET = None

SWAP = "SWAP.$$$"
ITEM = 113
NOTE = 312

# The child every shell starts: writes down that it ran, and takes a moment.
CHILD = """#!/bin/sh
echo "$PPID" >> "$NODE_LOG"
sleep 0.3
"""


def figures(text):
    print(f"\n  {text}", file=sys.stderr, flush=True)


def bar_ready(screen):
    return screen.text(1).startswith("      Wc-Utils") and screen.cell(8, 1).bg == 7


def short_string(text, capacity):
    data = text.encode("cp437")
    return bytes([len(data)]) + data + bytes(capacity - len(data))


def menu_item(path, exe, parameter, name):
    return (bytes(1) + short_string(path, 64) + short_string(exe, 12)
            + short_string(parameter, 17) + short_string(name, 15))


def enter_note(node, text):
    """In the notepad: Enter, the topic and the text, all but the last Enter."""
    node.keys("Home", "Down", "Enter")
    node.wait_for(lambda s: "Add new message" in s.text(6))
    node.text_in(text[:20])
    node.keys("Enter")
    node.wait_for(lambda s: "Line 1:" in s.text(11))
    node.text_in(text)


def enter_item(node, exe, name):
    """In the shell: Editor, Add, the four fields, all but the last Enter."""
    node.keys("e")
    node.wait_for(lambda s: "Add Menu Items" in s.text(3))
    node.keys("Enter")
    node.wait_for(lambda s: "trailing backslash" in s.all_text())
    node.keys("x")
    node.wait_for(lambda s: "trailing backslash" not in s.all_text())
    node.text_in("C:\\BBS")
    node.keys("Enter")
    node.text_in(exe)
    node.keys("Enter", "Enter")
    node.text_in(name)


def records(data, size):
    return [data[k:k + size] for k in range(size, len(data), size)]


def field(record, offset):
    return record[offset + 1:offset + 1 + record[offset]].decode("cp437")


class NodesCase(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="pelmorix-nodes-")
        self.addCleanup(shutil.rmtree, self.work, True)
        self.log = os.path.join(self.work, "ran.log")

    def path(self, name):
        return os.path.join(self.work, name)

    def node(self, program):
        tmux = TmuxScreen(["sh", "-c", 'cd "$1" && exec "$2"', "sh", self.work, program],
                          env={"PELMORIX_EMS": "off", "NODE_LOG": self.log})
        self.addCleanup(tmux.close)
        return tmux

    def shells(self, n):
        nodes = [self.node(PELMORIX) for _ in range(n)]
        for node in nodes:
            node.wait_for(bar_ready, timeout=15)
        return nodes

    def ran(self):
        if not os.path.exists(self.log):
            return 0
        with open(self.log) as f:
            return len(f.read().split())

    def quit_shell(self, node):
        # Apart, so that Esc is not taken for the start of Alt-Q.
        node.keys("Escape")
        node.wait_for(lambda s: "Makewild" not in s.text(3) and "Add Menu" not in s.text(3))
        node.keys("q")
        self.assertEqual(node.exit_code(timeout=10), 0)

    def all_at_once(self, nodes, *keys):
        for node in nodes:
            node.keys(*keys)


class SwapFileTest(NodesCase):
    N = 4
    ROUNDS = 3

    def setUp(self):
        super().setUp()
        with open(self.path("makewild.exe"), "w") as f:
            f.write(CHILD)
        os.chmod(self.path("makewild.exe"), 0o755)

    def box(self, node):
        return node.wait_for(lambda s: "bytes to disk" in s.all_text(), timeout=10)

    def back(self, node):
        # The swap box shows for a second, then the child runs; then the pull-down
        # is back.
        node.wait_for(lambda s: "bytes to disk" not in s.all_text() and "Makewild" in s.text(3),
                      timeout=10)

    def wait_launched(self, node):
        self.box(node)
        self.back(node)

    def test_shells_launching_at_once_neither_crash_nor_lose_their_image(self):
        crashes = lost = leftovers = refused = 0
        for _ in range(self.ROUNDS):
            nodes = self.shells(self.N)
            for launch in range(2):
                before = self.ran()
                self.all_at_once(nodes, *(["w", "Enter"] if launch == 0 else ["Enter"]))
                shown = [self.box(node).all_text() for node in nodes]
                for node in nodes:
                    self.back(node)
                refused += sum("Unable to allocate swap space" in text for text in shown)
                # The swap file belongs to one shell: exactly one child per launch.
                self.assertEqual(self.ran() - before, 1)
            self.all_at_once(nodes, "Escape")
            time.sleep(0.2)
            self.all_at_once(nodes, "q")
            for node in nodes:
                code = node.exit_code(timeout=10)
                crashes += code not in (0, 254)
                lost += code == 254
                node.close()
            leftovers += os.path.exists(self.path(SWAP))
            if os.path.exists(self.path(SWAP)):
                os.remove(self.path(SWAP))
        figures(f"{self.N} shells x {self.ROUNDS} rounds x 2 launches at once, EMS off: "
                f"crashes {crashes}, lost images {lost}, leftover swap files {leftovers}, "
                f"children run {self.ran()}, launches refused with the no-swap text {refused}")
        self.assertEqual((crashes, lost, leftovers), (0, 0, 0))
        self.assertEqual(refused, self.ROUNDS * 2 * (self.N - 1))

    def test_a_killed_holder_leaves_its_swap_file_to_the_next_shell_at_once(self):
        first, second = self.shells(2)
        first.keys("w", "Enter")
        self.wait_launched(first)
        self.assertTrue(os.path.exists(self.path(SWAP)))
        os.kill(first.program_pid(), signal.SIGKILL)
        killed = time.monotonic()
        second.keys("w", "Enter")
        box = self.box(second)
        took = time.monotonic() - killed
        self.assertNotIn("Unable to allocate swap space", box.all_text())
        self.back(second)
        figures(f"kill -9 of the shell holding {SWAP}: the next shell had it after {took:.2f} s")
        self.assertLess(took, 1.0)
        self.assertEqual(self.ran(), 2)
        self.quit_shell(second)
        self.assertFalse(os.path.exists(self.path(SWAP)))


    def test_an_image_changed_while_the_child_runs_ends_the_shell_with_a_word(self):
        # The child turns one byte of the image in the swap file over.
        with open(self.path("makewild.exe"), "w") as f:
            f.write(f"#!/bin/sh\nexec {sys.executable} - <<'END'\n"
                    "with open('SWAP.$$$', 'r+b') as image:\n"
                    "    image.seek(100)\n"
                    "    byte = image.read(1)[0]\n"
                    "    image.seek(100)\n"
                    "    image.write(bytes([byte ^ 255]))\n"
                    "END\n")
        log = self.path("launch.log")
        node = TmuxScreen(["sh", "-c", 'cd "$1" && exec "$2"', "sh", self.work, PELMORIX],
                          env={"PELMORIX_EMS": "off", "PELMORIX_LOG": log})
        self.addCleanup(node.close)
        node.wait_for(bar_ready, timeout=15)
        node.keys("w", "Enter")
        self.assertEqual(node.exit_code(timeout=10), 254)
        before, after = node.stty()
        self.assertEqual(before, after)
        why = "the swap file was changed or cut while the program ran"
        told = node.settle().all_text()
        self.assertIn(f"pelmorix: {why} (exit code 254)", told)
        with open(log) as f:
            logged = f.read().splitlines()[-1]
        self.assertIn(f'"{self.path(SWAP)}": the shell ended, exit code 254: {why}', logged)


class NotesTest(NodesCase):
    def setUp(self):
        super().setUp()
        # The notepad's guard takes the swap file as the shell's sign.
        open(self.path(SWAP), "w").close()

    def notes(self):
        if not os.path.exists(self.path("pelmorix.msg")):
            return []
        with open(self.path("pelmorix.msg"), "rb") as f:
            data = f.read()
        self.assertEqual(len(data) % NOTE, 0)
        self.assertEqual(data[1], len(data) // NOTE - 1)
        return [field(r, 1) for r in records(data, NOTE)]

    def notepads(self, n):
        nodes = [self.node(SCRIBLET) for _ in range(n)]
        for node in nodes:
            node.wait_for(notepad_ready, timeout=15)
        return nodes

    def test_ten_notepads_adding_a_note_at_once_give_ten_notes(self):
        nodes = self.notepads(10)
        texts = [f"note of node {k}" for k in range(10)]
        for node, text in zip(nodes, texts):
            enter_note(node, text)
        self.all_at_once(nodes, "Enter")
        for node in nodes:
            node.wait_for(lambda s: notepad_ready(s) and "Add new" not in s.text(6))
        stored = self.notes()
        figures(f"10 notepads adding one note each at once to an empty file: "
                f"{len(stored)} notes in it")
        self.assertEqual(sorted(stored), sorted(texts))

        # A Delete on a node that has read all ten, then a note on a node that read
        # the file before: the deleted notes do not come back.
        deleting, = self.notepads(1)
        deleting.keys("Down", "Down", "Down", "Enter")
        deleting.wait_for(lambda s: "Would you like to do this?" in s.all_text())
        deleting.keys("y")
        deleting.wait_for(lambda s: "Deleting" not in s.all_text() and notepad_ready(s), timeout=5)
        self.assertEqual(self.notes(), [])
        enter_note(nodes[1], "after the delete")
        nodes[1].keys("Enter")
        nodes[1].wait_for(lambda s: notepad_ready(s) and "Add new" not in s.text(6))
        self.assertEqual(self.notes(), ["after the delete"])
        for node in nodes + [deleting]:
            node.keys("End", "Enter")
            self.assertEqual(node.exit_code(timeout=10), 1)
        self.assertEqual(sorted(os.listdir(self.work)), [SWAP, "pelmorix.msg"])

    def test_a_writer_killed_while_holding_the_lock_holds_up_the_next_for_no_time(self):
        # A stand-in for a node killed inside its rewrite: the same lock the programs
        # take, held by a process that is then killed.
        holder = subprocess.Popen([sys.executable, "-c", HOLDER, self.path(".pelmorix.msg.lock")],
                                  stdout=subprocess.PIPE)
        self.addCleanup(holder.stdout.close)
        self.addCleanup(holder.wait)
        self.addCleanup(holder.kill)
        self.assertEqual(holder.stdout.readline().strip(), b"held")
        node, = self.notepads(1)
        enter_note(node, "waited for the lock")
        node.keys("Enter")
        time.sleep(0.5)
        self.assertEqual(self.notes(), [])  # still waiting
        holder.kill()
        killed = time.monotonic()
        while not self.notes() and time.monotonic() - killed < 5:
            time.sleep(0.01)
        took = time.monotonic() - killed
        figures(f"kill -9 of a process holding the notes file's lock: the waiting notepad "
                f"wrote its note {took:.2f} s later")
        self.assertEqual(self.notes(), ["waited for the lock"])
        self.assertLess(took, 1.0)
        node.wait_for(lambda s: notepad_ready(s) and "Add new" not in s.text(6))
        node.keys("End", "Enter")
        self.assertEqual(node.exit_code(timeout=10), 1)


# Takes an exclusive open-file-description lock on the whole file, says so, waits.
HOLDER = """
import fcntl, os, struct, sys, time
fd = os.open(sys.argv[1], os.O_RDWR | os.O_CREAT, 0o644)
fcntl.fcntl(fd, getattr(fcntl, "F_OFD_SETLK", 37), struct.pack("hhqqixxxx", fcntl.F_WRLCK, 0, 0, 0, 0))
print("held", flush=True)
time.sleep(3600)
"""


class MenuItemsTest(NodesCase):
    def items(self):
        with open(self.path("pelmorix.dat"), "rb") as f:
            data = f.read()
        self.assertEqual(len(data) % ITEM, 0)
        self.assertEqual(data[1], len(data) // ITEM - 1)
        return [(field(r, 1), field(r, 66), field(r, 97)) for r in records(data, ITEM)]

    def answer(self, node, question, *keys):
        node.wait_for(lambda s: question in s.all_text())
        node.keys(*keys)

    def test_two_item_editors_appending_and_editing_at_once_keep_every_change(self):
        with open(self.path("pelmorix.dat"), "wb") as f:
            f.write(bytes([0, 2]) + bytes(ITEM - 2)
                    + menu_item("C:\\ONE", "ONE.EXE", "", "One")
                    + menu_item("C:\\TWO", "TWO.EXE", "", "Two"))
        first, second = self.shells(2)
        enter_item(first, "A.EXE", "Added by A")
        enter_item(second, "B.EXE", "Added by B")
        self.all_at_once([first, second], "Enter")
        for node in (first, second):
            node.wait_for(lambda s: "Add new records" not in s.all_text() and "Add Menu" in s.text(3))
        appended = self.items()

        # Both edit item 1 at once: the first its path, the second its program.
        for node in (first, second):
            node.keys("Down", "Enter")
            self.answer(node, " 0 to quit", "1", "Enter")
        self.answer(first, "Current path name", "Y", "Enter")
        self.answer(first, "New path?")
        first.text_in("D:\\NEWPATH")
        self.answer(second, "Current path name", "N", "Enter")
        self.answer(second, "Current executable file", "Y", "Enter")
        self.answer(second, "New executable name?")
        second.text_in("NEW.EXE")
        self.all_at_once([first, second], "Enter")
        self.answer(first, "Current executable file", "N", "Enter")
        for node in (first, second):
            self.answer(node, "Current parameter", "N", "Enter")
            self.answer(node, "Current Menu name", "N", "Enter")
            node.wait_for(lambda s: "Menu Editor" not in s.all_text())
        edited = self.items()
        figures(f"2 item editors appending at once to a file of 2 items: {len(appended)} items; "
                f"then editing two fields of item 1 at once: {edited[0]}")
        self.assertEqual(sorted(appended[2:]), [("C:\\BBS", "A.EXE", "Added by A"),
                                                ("C:\\BBS", "B.EXE", "Added by B")])
        self.assertEqual(appended[:2], [("C:\\ONE", "ONE.EXE", "One"), ("C:\\TWO", "TWO.EXE", "Two")])
        self.assertEqual(edited[0], ("D:\\NEWPATH", "NEW.EXE", "One"))
        self.assertEqual(edited[1:], appended[1:])
        for node in (first, second):
            self.quit_shell(node)
        self.assertEqual(sorted(os.listdir(self.work)), ["pelmorix.dat", "ran.log"]
                         if os.path.exists(self.log) else ["pelmorix.dat"])


if __name__ == "__main__":
    PELMORIX = os.path.abspath(sys.argv.pop(1))
    SCRIBLET = os.path.abspath(sys.argv.pop(1))
    unittest.main()
