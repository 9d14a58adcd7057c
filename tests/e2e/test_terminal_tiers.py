"""End-to-end tests of the terminals sysops use: CP437 clients on a raw pseudo-
terminal (bytes read back), the built-in ANSI-BBS description, the Esc waits, the
monochrome look, the too-small notice and rep turned off; both programs."""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pty_session import PtySession  # noqa: E402
from tmux_screen import TmuxScreen  # noqa: E402

PELMORIX = SCRIBLET = PROBE = None  # set from the command line

SHADE_ROW = b"\xb0" * 80
TITLE_TOP = b"\xc9" + b"\xcd" * 71 + b"\xbb"  # the title window's double frame
NOTEPAD_TOP = b"\xc9" + b"\xcd" * 78 + b"\xbb"
UTF8_SHADE = "\u2591".encode()


def bar_ready(screen):
    return screen.text(1).startswith("      Wc-Utils") and screen.text(25, 2, 4) == " F1"


class Scratch(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="pelmorix-tiers-")
        self.addCleanup(shutil.rmtree, self.work, True)

    def pty(self, program, env, **kwargs):
        session = PtySession([program], env=env, cwd=self.work, **kwargs)
        self.addCleanup(session.close)
        return session

    def tmux(self, program, env=None, **kwargs):
        argv = ["sh", "-c", 'cd "$1" && exec "$2"', "sh", self.work, program]
        screen = TmuxScreen(argv, env=env, **kwargs)
        self.addCleanup(screen.close)
        return screen


class Cp437Test(Scratch):
    def shell_first_paint(self, env):
        shell = self.pty(PELMORIX, env)
        return shell, shell.read_until(lambda b: b"serMenu" in b)

    def test_pc_and_bbs_terminal_types_get_cp437_bytes_whatever_the_locale(self):
        for term in ("pcansi", "ansi", "cons25", "syncterm"):
            with self.subTest(term=term):
                shell, painted = self.shell_first_paint({"TERM": term})
                self.assertIn(SHADE_ROW, painted)
                self.assertIn(TITLE_TOP, painted)
                self.assertIn(b"\xba", painted)  # the status line's double bar
                self.assertNotIn(UTF8_SHADE, painted)
                shell.send(b"q")
                self.assertEqual(shell.exit_code(), 0)

    def test_the_setting_forces_each_tier(self):
        cases = [
            ({"TERM": "xterm-256color", "PELMORIX_CHARSET": "cp437"}, SHADE_ROW),
            ({"TERM": "pcansi", "PELMORIX_CHARSET": "utf-8"}, UTF8_SHADE * 80),
            # An IBM437 locale is CP437 too, though few systems have one.
            ({"TERM": "xterm-256color", "LANG": "C", "PELMORIX_CHARSET": "CP437"}, SHADE_ROW),
        ]
        for env, row in cases:
            with self.subTest(env=env):
                shell, painted = self.shell_first_paint(env)
                self.assertIn(row, painted)
                shell.send(b"q")
                self.assertEqual(shell.exit_code(), 0)
        # ASCII under a UTF-8 locale: nothing but ASCII and the line-drawing set.
        shell, painted = self.shell_first_paint({"TERM": "xterm-256color",
                                                 "PELMORIX_CHARSET": "ascii"})
        self.assertEqual([b for b in painted if b >= 0x80], [])
        self.assertIn(b"\x1b(0" + b"a" * 80, painted)

    def test_shell_pull_down_frames_and_the_farewell_in_cp437(self):
        shell, _ = self.shell_first_paint({"TERM": "pcansi"})
        shell.send(b"\x1b[C\x1b[C\x1b[C\r")  # Right three times: System
        menu = shell.read_until(lambda b: b"hell to DOS" in b)
        self.assertIn(b"\xda" + b"\xc4" * 15 + b"\xbf", menu)
        shell.send(b"\x1b", pause=0.3)
        shell.send(b"\x03")
        self.assertEqual(shell.exit_code(), 255)
        self.assertIn(b"^C", shell.output)

    def test_notepad_draws_cp437_and_takes_typed_cp437_bytes(self):
        open(os.path.join(self.work, "SWAP.$$$"), "w").close()
        pad = self.pty(SCRIBLET, {"TERM": "ansi"})
        painted = pad.read_until(lambda b: b"Note Pad Menu" in b)
        self.assertIn(NOTEPAD_TOP, painted)
        self.assertIn(b"\xb0" * 20, painted)
        self.assertNotIn(UTF8_SHADE, painted)
        pad.send(b"\x1b[B\r")  # Down, Enter: Enter a note
        pad.read_until(lambda b: b"Add new message" in b)
        pad.send(b"Caf\x82\r")  # é typed on a CP437 terminal is 0x82
        pad.read_until(lambda b: b"Line 1:" in b)
        pad.send(b"cr\x8ame br\x96l\x82e\r")
        pad.read_until(lambda b: b"cr\x8ame br\x96l\x82e" in b)
        pad.settle()
        with open(os.path.join(self.work, "pelmorix.msg"), "rb") as f:
            stored = f.read()
        self.assertIn(b"Caf\x82", stored)
        self.assertIn(b"cr\x8ame br\x96l\x82e", stored)
        pad.send(b"\x1b", pause=0.3)  # the bar back on Read
        pad.send(b"\x1b[A\r")  # Up from Read is Quit
        self.assertEqual(pad.exit_code(), 1)
        self.assertIn(b"Heading back to Pelmorix!", pad.output)


@unittest.skipUnless(shutil.which("luit"), "luit is not installed")
class Cp437ScreenTest(Scratch):
    """Through luit, a terminal whose character set is CP437: the screens read back."""

    def cp437_tmux(self, program, term):
        argv = ["sh", "-c", 'cd "$1" && exec luit -encoding CP437 -- env TERM="$2" "$3"', "sh",
                self.work, term, program]
        screen = TmuxScreen(argv)
        self.addCleanup(screen.close)
        return screen

    def grid(self, screen):
        return [[(c.ch, c.pc_attr(bold_is_bright=True)) for c in row] for row in screen.rows]

    def test_the_shell_looks_as_on_a_utf8_terminal(self):
        utf8 = self.tmux(PELMORIX, env={"PELMORIX_CHARSET": "utf-8"}, term="pcansi")
        cp437 = self.cp437_tmux(PELMORIX, "pcansi")
        for screen in (utf8, cp437):
            screen.wait_for(bar_ready, timeout=10)
            screen.keys("Right", "Right", "Right", "Enter")
            screen.wait_for(lambda s: "Shell to DOS" in s.text(3))
        self.assertEqual(self.grid(cp437.capture()), self.grid(utf8.capture()))
        self.assertEqual(cp437.capture().text(2, 1, 48), "\u2591" * 48)

    def test_the_notepad_draws_and_stores_what_is_typed_there(self):
        open(os.path.join(self.work, "SWAP.$$$"), "w").close()
        pad = self.cp437_tmux(SCRIBLET, "ansi")
        screen = pad.wait_for(lambda s: "Note Pad Menu" in s.text(10))
        self.assertEqual(screen.text(1), "\u2554" + "\u2550" * 78 + "\u2557")
        pad.keys("Down", "Enter")
        pad.wait_for(lambda s: "Add new message" in s.text(6))
        pad.text_in("Caf\u00e9")
        pad.keys("Enter")
        pad.wait_for(lambda s: "Line 1:" in s.text(11))
        pad.text_in("cr\u00e8me \u2554\u2550\u2557")
        pad.wait_for(lambda s: "cr\u00e8me \u2554\u2550\u2557" in s.text(11))
        pad.keys("Enter")
        pad.wait_for(lambda s: "Add new" not in s.text(6))
        with open(os.path.join(self.work, "pelmorix.msg"), "rb") as f:
            stored = f.read()
        self.assertIn(b"Caf\x82", stored)
        self.assertIn(b"cr\x8ame \xc9\xcd\xbb", stored)


class AnsiBbsTest(Scratch):
    def test_syncterm_without_terminfo_entry_runs_without_alternate_screen(self):
        shell = self.pty(PELMORIX, {"TERM": "syncterm"})
        painted = shell.read_until(lambda b: b"serMenu" in b)
        self.assertIn(SHADE_ROW, painted)
        self.assertNotIn(b"\x1b[?1049h", painted)
        # Bright white on blue through bold: 8 colours and bold, nothing brighter.
        self.assertRegex(painted, rb"\x1b\[1;[0-9;]*44m")
        self.assertNotRegex(painted, rb"\x1b\[[0-9;]*9[0-7]m")
        shell.send(b"\x1b[K")  # End as SyncTERM sends it: Quit
        shell.send(b"\r")
        self.assertEqual(shell.exit_code(), 0)

    def test_both_programs_on_the_ansi_bbs_description_in_tmux(self):
        # tmux shows UTF-8, so the page goes out as UTF-8; the sequences are ANSI-BBS's.
        env = {"PELMORIX_CHARSET": "utf-8"}
        shell = self.tmux(PELMORIX, env=env, term="ansi-bbs")
        shell.wait_for(bar_ready, timeout=10)
        shell.raw(b"\x1b[K")
        shell.wait_for(lambda s: s.cell(63, 1).bg == 7)
        shell.raw(b"\x1b[H")
        shell.wait_for(lambda s: s.cell(7, 1).bg == 7 and s.cell(7, 1).fg == 3 and s.cell(7, 1).bold)
        shell.keys("Enter")
        menu = shell.wait_for(lambda s: "Makewild" in s.text(3))
        self.assertEqual(menu.cell(8, 3).bg, 2)  # the first line highlighted in green
        shell.raw(b"\x1b[U")  # PgDn: the last line
        shell.wait_for(lambda s: s.cell(8, 12).bg == 2)
        shell.keys("Escape")
        shell.wait_for(lambda s: "Makewild" not in s.text(3))
        shell.keys("q")
        self.assertEqual(shell.exit_code(), 0)

        open(os.path.join(self.work, "SWAP.$$$"), "w").close()
        pad = self.tmux(SCRIBLET, env=env, term="syncterm")
        menu = pad.wait_for(lambda s: "Note Pad Menu" in s.text(10) and s.cell(31, 12).bg == 2)
        self.assertEqual(menu.text(2, 2, 21), "Scriblet Version 1.0")
        pad.raw(b"\x1b[K")  # End: Quit
        pad.wait_for(lambda s: s.cell(31, 16).bg == 2)
        pad.keys("Enter")
        self.assertEqual(pad.exit_code(), 1)

    def test_other_unknown_terminal_types_are_still_refused(self):
        session = self.pty(PELMORIX, {"TERM": "no-such-terminal"})
        self.assertEqual(session.exit_code(), 2)
        self.assertIn(b'cannot drive the terminal type "no-such-terminal"', session.output)


def log_text(screen):
    return " ".join(screen.text(r) for r in range(19, 22)).split()


class EscDelayTest(Scratch):
    def probe(self, env=None):
        probe = self.tmux(PROBE, env=env)
        probe.wait_for(lambda s: s.text(18).startswith("keys:"))
        return probe

    def keys_for(self, probe, parts, gap):
        """Sends the parts with a gap between them; the keys that came of them."""
        probe.raw(b"\x0c")
        probe.wait_for(lambda s: log_text(s) == [])
        for i, part in enumerate(parts):
            if i:
                time.sleep(gap)
            probe.raw(part)
        time.sleep(1.2)  # longer than every wait, so that nothing is held back
        return log_text(probe.capture())

    def test_a_late_final_byte_still_makes_one_key(self):
        probe = self.probe()
        cases = [
            ([b"\x1b[", b"A"], ["0:72"]),
            ([b"\x1bO", b"P"], ["0:59"]),
            ([b"\x1b[1;5", b"C"], ["0:116"]),
            # A lone Esc waits only the short default.
            ([b"\x1b", b"[A"], ["27", "91", "65"]),
        ]
        for parts, expected in cases:
            with self.subTest(parts=parts):
                self.assertEqual(self.keys_for(probe, parts, gap=0.25), expected)

    def test_escdelay_sets_the_wait_for_a_lone_esc(self):
        probe = self.probe(env={"ESCDELAY": "1500"})
        self.assertEqual(self.keys_for(probe, [b"\x1b", b"[A"], gap=0.25), ["0:72"])
        self.assertEqual(self.keys_for(probe, [b"\x1b", b"x"], gap=0.25), ["0:45"])
        probe.raw(b"\x0c")
        probe.raw(b"\x1b")
        time.sleep(0.5)
        self.assertEqual(log_text(probe.capture()), [], "Esc came before ESCDELAY")
        probe.wait_for(lambda s: log_text(s) == ["27"], timeout=3)


    def test_a_split_arrow_moves_the_highlight_in_both_programs(self):
        shell = self.tmux(PELMORIX)
        shell.wait_for(bar_ready, timeout=10)
        shell.keys("Enter")
        shell.wait_for(lambda s: s.cell(8, 3).bg == 2)
        shell.raw(b"\x1b[")
        time.sleep(0.25)
        shell.raw(b"B")
        shell.wait_for(lambda s: s.cell(8, 4).bg == 2 and "Makewild" in s.text(3))
        shell.keys("C-c")
        self.assertEqual(shell.exit_code(), 255)

        open(os.path.join(self.work, "SWAP.$$$"), "w").close()
        pad = self.tmux(SCRIBLET)
        pad.wait_for(lambda s: "Note Pad Menu" in s.text(10) and s.cell(31, 12).bg == 2)
        pad.raw(b"\x1bO")
        time.sleep(0.25)
        pad.raw(b"B")
        pad.wait_for(lambda s: s.cell(31, 13).bg == 2)
        pad.keys("C-c")
        self.assertEqual(pad.exit_code(), 255)


class MonochromeTest(Scratch):
    def assert_stands_out(self, screen, where, cell, neighbours):
        look = screen.cell(*cell).mono()
        for other in neighbours:
            self.assertNotEqual(look, screen.cell(*other).mono(), f"{where}: {cell} vs {other}")

    def assert_no_colours(self, screen):
        for row in screen.rows:
            for cell in row:
                self.assertEqual((cell.fg, cell.bg), (None, None))

    def shell_highlights(self, env, term):
        shell = self.tmux(PELMORIX, env=env, term=term)
        bar = shell.wait_for(lambda s: bar_ready(s) and s.cell(8, 1).reverse, timeout=10)
        self.assert_no_colours(bar)
        self.assert_stands_out(bar, "bar item", (8, 1), [(22, 1), (36, 1)])
        self.assert_stands_out(bar, "hot letter", (21, 1), [(22, 1)])
        shell.keys("Enter")
        menu = shell.wait_for(lambda s: "Makewild" in s.text(3) and s.cell(8, 3).reverse)
        self.assert_stands_out(menu, "pull-down line", (8, 3), [(8, 4), (8, 12)])
        shell.keys("Escape")
        shell.wait_for(lambda s: "Makewild" not in s.text(3))
        shell.keys("s", "Down", "Down", "Enter")
        index = shell.wait_for(lambda s: s.text(5, 10, 23) == " Wc-Utils     " and s.cell(12, 5).reverse)
        self.assert_stands_out(index, "help index line", (12, 5), [(12, 6), (12, 9)])
        shell.keys("Escape")
        shell.wait_for(lambda s: s.text(5, 10, 23) != " Wc-Utils     ")
        shell.keys("Escape")
        shell.wait_for(lambda s: "Shell to DOS" not in s.text(3))
        shell.keys("Escape")
        question = shell.wait_for(lambda s: "Are you sure" in s.text(10))
        self.assert_stands_out(question, "quit question", (30, 10), [(30, 9)])
        shell.keys("y")
        self.assertEqual(shell.exit_code(), 0)

    def test_no_color_keeps_every_shell_highlight(self):
        self.shell_highlights({"NO_COLOR": "1"}, "tmux-256color")

    def test_a_terminal_without_colours_keeps_every_shell_highlight(self):
        self.shell_highlights(None, "vt100")

    def test_no_color_keeps_the_notepad_highlights(self):
        open(os.path.join(self.work, "SWAP.$$$"), "w").close()
        pad = self.tmux(SCRIBLET, env={"NO_COLOR": "1"})
        menu = pad.wait_for(lambda s: "Note Pad Menu" in s.text(10) and s.cell(31, 12).reverse)
        self.assert_no_colours(menu)
        self.assert_stands_out(menu, "notepad menu line", (31, 12), [(31, 13), (31, 16)])
        self.assert_stands_out(menu, "menu window on the pattern", (31, 13), [(20, 13)])
        pad.keys("Down", "Enter")
        pad.wait_for(lambda s: "Add new message" in s.text(6))
        pad.text_in("Shopping")
        pad.keys("Enter")
        pad.wait_for(lambda s: "Line 1:" in s.text(11))
        pad.text_in("Milk")
        pad.keys("Enter")
        pad.wait_for(lambda s: "Add new" not in s.text(6))
        pad.keys("Down", "Enter")
        listed = pad.wait_for(lambda s: "1 Shopping" in s.text(8) and s.cell(12, 8).reverse)
        self.assert_stands_out(listed, "note list line", (12, 8), [(12, 9)])
        pad.keys("Escape")
        pad.wait_for(lambda s: "1 Shopping" not in s.text(8))
        pad.keys("Up", "Enter")
        self.assertEqual(pad.exit_code(), 1)


class SizeAndRepeatTest(Scratch):
    def test_80_by_24_gets_a_notice_with_both_sizes_then_the_page(self):
        for program in (PELMORIX, SCRIBLET):
            with self.subTest(program=os.path.basename(program)):
                open(os.path.join(self.work, "SWAP.$$$"), "w").close()
                screen = self.tmux(program, height=24)
                name = os.path.basename(program)
                notice = screen.wait_for(lambda s: "needs a terminal" in s.text(1))
                self.assertEqual(notice.text(1).rstrip(),
                                 f"{name} needs a terminal of at least 80 x 25; this one is 80 x 24.")
                self.assertEqual(notice.text(2).rstrip(), "Please enlarge the window.")
                screen.resize(80, 25)
                screen.wait_for(lambda s: "needs" not in s.text(1) and "\u2591" * 80 in s.text(5),
                                timeout=10)
                screen.keys("C-c")
                self.assertEqual(screen.exit_code(), 255)
                screen.close()

    def test_keys_typed_while_the_notice_shows_act_on_nothing(self):
        # Makewild leaves a mark if it is ever started.
        mark = os.path.join(self.work, "started")
        with open(os.path.join(self.work, "makewild.exe"), "w") as f:
            f.write(f'#!/bin/sh\ntouch "{mark}"\n')
        os.chmod(os.path.join(self.work, "makewild.exe"), 0o755)
        screen = self.tmux(PELMORIX, height=24)
        screen.wait_for(lambda s: "needs a terminal" in s.text(1))
        # Enter Enter during the title and again on the unseen bar: each would open
        # Wc-Utils and start Makewild.
        screen.keys("Enter", "Enter")
        time.sleep(6)
        screen.keys("Enter", "Enter")
        time.sleep(1)
        screen.resize(80, 25)
        # The page as it was: the bar on its first item, no pull-down, nothing started.
        screen.wait_for(bar_ready, timeout=10)
        page = screen.settle()
        self.assertEqual(page.cell(7, 1).bg, 7)
        self.assertNotIn("Makewild", page.all_text())
        self.assertFalse(os.path.exists(mark))
        # Shown, keys act again.
        screen.keys("Enter")
        screen.wait_for(lambda s: "Makewild" in s.text(3))
        screen.keys("Escape")
        screen.wait_for(lambda s: "Makewild" not in s.text(3))
        screen.keys("q")
        self.assertEqual(screen.exit_code(), 0)

    def test_ctrl_c_while_the_notice_shows_still_ends_the_program(self):
        for program in (PELMORIX, SCRIBLET):
            with self.subTest(program=os.path.basename(program)):
                open(os.path.join(self.work, "SWAP.$$$"), "w").close()
                screen = self.tmux(program, height=24)
                screen.wait_for(lambda s: "needs a terminal" in s.text(1))
                time.sleep(5)  # past the shell's title
                screen.keys("C-c")
                self.assertEqual(screen.exit_code(timeout=10), 255)
                screen.close()

    def first_paint(self, env, program=None):
        session = self.pty(program or PELMORIX, env)
        utf8_top = TITLE_TOP.decode("cp437").encode()
        if program:
            painted = session.read_until(lambda b: b"Note Pad Menu" in b, timeout=5)
        else:
            painted = session.read_until(lambda b: TITLE_TOP in b or utf8_top in b, timeout=5)
        session.send(b"\x03")
        session.exit_code()
        return painted

    def test_rep_off_by_setting_and_by_the_terminfo_recipe(self):
        rep = rb"\x1b\[[0-9]+b"
        self.assertRegex(self.first_paint({"TERM": "xterm-256color"}), rep)
        self.assertNotRegex(self.first_paint({"TERM": "xterm-256color", "PELMORIX_REP": "off"}), rep)
        open(os.path.join(self.work, "SWAP.$$$"), "w").close()
        notepad = {"TERM": "xterm-256color"}
        self.assertRegex(self.first_paint(notepad, SCRIBLET), rep)
        self.assertNotRegex(self.first_paint(dict(notepad, PELMORIX_REP="off"), SCRIBLET), rep)
        # Debian's ansi entry lists rep, which ANSI.SYS never had: used only when asked for.
        self.assertNotRegex(self.first_paint({"TERM": "ansi"}), rep)
        self.assertRegex(self.first_paint({"TERM": "ansi", "PELMORIX_REP": "on"}), rep)
        # The README's recipe: an entry of one's own without rep.
        source = os.path.join(self.work, "xterm-norep.src")
        with open(source, "w") as f:
            f.write("xterm-norep|xterm-256color without rep,\n\trep@, use=xterm-256color,\n")
        terminfo = os.path.join(self.work, "terminfo")
        subprocess.run(["tic", "-x", "-o", terminfo, source], check=True, capture_output=True)
        painted = self.first_paint({"TERM": "xterm-norep", "TERMINFO": terminfo})
        self.assertNotRegex(painted, rep)
        self.assertIn(b"\x1b[?1049h", painted)


if __name__ == "__main__":
    PELMORIX = os.path.abspath(sys.argv.pop(1))
    SCRIBLET = os.path.abspath(sys.argv.pop(1))
    PROBE = os.path.abspath(sys.argv.pop(1))
    unittest.main()
