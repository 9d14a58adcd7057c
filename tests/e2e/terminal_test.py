"""End-to-end tests of the terminal layer through the probe program in tmux."""

import os
import signal
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_screen import TmuxScreen  # noqa: E402

PROBE = None  # set from the command line

LOW_GLYPHS = " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"


def glyph(byte):
    if byte < 32:
        return LOW_GLYPHS[byte]
    if byte == 127:
        return "⌂"
    return bytes([byte]).decode("cp437")


def ready(screen):
    return screen.text(18).startswith("keys:")


def log_text(screen):
    return " ".join(screen.text(r) for r in range(19, 22)).split()


class ProbeCase(unittest.TestCase):
    term = "tmux-256color"
    env = None

    def start(self, term=None, env=None):
        self.tmux = TmuxScreen([PROBE], term=term or self.term, env=env or self.env)
        self.addCleanup(self.tmux.close)
        return self.tmux.wait_for(ready)

    def assert_left_clean(self, expected_code):
        self.assertEqual(self.tmux.exit_code(), expected_code)
        before, after = self.tmux.stty()
        self.assertEqual(before, after)
        self.assertEqual(self.tmux.pane("#{alternate_on}"), "0", "still on the alternate screen")
        self.assertEqual(self.tmux.pane("#{cursor_flag}"), "1", "cursor hidden")


class ScreenTest(ProbeCase):
    def test_glyphs_and_colours_read_back(self):
        screen = self.start()
        for b in range(256):
            cell = screen.cell(1 + b % 16, 1 + b // 16)
            if b != 255:  # the no-break space may come back as a plain blank
                self.assertEqual(cell.ch, glyph(b), f"byte {b}")
            self.assertEqual(cell.pc_attr(), 0x07, f"byte {b}")
        for background in range(8):
            for foreground in range(16):
                attr = foreground + 16 * background
                self.assertEqual(screen.cell(19 + foreground, 1 + background).pc_attr(), attr, hex(attr))
                if background < 2:
                    self.assertEqual(
                        screen.cell(37 + foreground, 1 + background).pc_attr(), attr | 0x80, hex(attr))

    def test_eight_colours_show_bright_as_bold(self):
        screen = self.start(term="xterm")
        for background in range(8):
            for foreground in range(16):
                cell = screen.cell(19 + foreground, 1 + background)
                attr = foreground + 16 * background
                self.assertEqual(cell.bold, foreground >= 8, hex(attr))
                self.assertEqual(cell.pc_attr(bold_is_bright=True), attr, hex(attr))

    def test_locale_without_utf8_falls_back_to_line_drawing_and_ascii(self):
        screen = self.start(env={"LANG": "C", "LC_ALL": "C"})
        row = lambda b: 1 + b // 16
        column = lambda b: 1 + b % 16
        expected = {
            196: "─", 205: "─", 179: "│", 186: "│", 201: "┌", 188: "┘", 206: "┼",
            177: "▒", 219: "█", 130: "e", 128: "C", 156: "£", 1: "o",
        }
        for b, ch in expected.items():
            self.assertEqual(screen.cell(column(b), row(b)).ch, ch, f"byte {b}")

    def test_larger_terminal_shows_the_page_at_top_left_and_nothing_else(self):
        self.start()
        self.tmux.resize(100, 30)
        screen = self.tmux.wait_for(lambda s: s.cell(17, 1).ch == " " and ready(s))
        self.assertEqual(screen.cell(2, 1).ch, "☺")
        for row in range(1, 31):
            for column in range(81 if row <= 25 else 1, 101):
                cell = screen.cell(column, row)
                self.assertEqual((cell.ch, cell.fg, cell.bg), (" ", None, None), f"{column},{row}")

    def test_smaller_terminal_asks_for_room_and_the_page_comes_back(self):
        self.start()
        self.tmux.resize(60, 20)
        self.tmux.wait_for(lambda s: "needs a terminal of at least 80 x 25" in s.all_text())
        # Keys typed meanwhile act on nothing: the page is not shown.
        self.tmux.raw(b"a")
        time.sleep(0.2)
        self.tmux.resize(80, 25)
        screen = self.tmux.wait_for(ready)
        self.assertEqual(screen.cell(2, 1).ch, "☺")
        self.assertEqual(screen.cell(19 + 15, 8).pc_attr(), 0x7F)
        time.sleep(0.3)
        self.assertEqual(log_text(self.tmux.capture()), [])
        # Shown again, keys reach the program.
        self.tmux.raw(b"b")
        self.tmux.wait_for(lambda s: log_text(s) == ["98"])


class KeyTest(ProbeCase):
    def expect_keys(self, send, expected):
        self.tmux.raw(b"\x0c")
        self.tmux.wait_for(lambda s: log_text(s) == [])
        send()
        try:
            self.tmux.wait_for(lambda s: log_text(s) == expected, timeout=2)
        except AssertionError:
            self.fail(f"sent {send.__doc__}: got {log_text(self.tmux.capture())}, want {expected}")

    def test_keys_decode_to_pc_codes(self):
        self.start()
        by_name = [
            (["Up", "Down", "Left", "Right"], "0:72 0:80 0:75 0:77"),
            (["Home", "End", "PPage", "NPage", "IC", "DC"], "0:71 0:79 0:73 0:81 0:82 0:83"),
            (["F1", "F5", "F10", "F11", "F12"], "0:59 0:63 0:68 0:133 0:134"),
            (["BTab", "Tab", "Enter", "BSpace"], "0:15 9 13 8"),
            (["C-Up", "M-Left", "S-F1", "C-F2", "M-F3"], "0:141 0:155 0:84 0:95 0:106"),
            (["M-q", "M-m", "M-1", "M-0"], "0:16 0:50 0:120 0:129"),
        ]
        for names, expected in by_name:
            send = lambda names=names: self.tmux.keys(*names)
            send.__doc__ = " ".join(names)
            self.expect_keys(send, expected.split())
        raw = [
            (b"\x1b[A\x1bOB\x1b[[A\x1b[11~\x1b[7~\x1b[8~", "0:72 0:80 0:59 0:59 0:71 0:79"),
            (b"\x1b[1;5C\x1b[5;3~\x1b[23;2~\x1b[11^\x1b[3$", "0:116 0:153 0:135 0:94 0:83"),
            # Return sends CR, the only Enter; Ctrl-J stays 10.
            (b"\r\n", "13 10"),
            # Unknown and broken sequences are swallowed whole, bad UTF-8 dropped.
            (b"\x1b[99~x\x1b]0;t\x07y\x1b[?1;2cz", "120 121 122"),
        ]
        for data, expected in raw:
            send = lambda data=data: self.tmux.raw(data)
            send.__doc__ = repr(data)
            self.expect_keys(send, expected.split())

    def test_esc_alone_arrives_after_a_short_wait(self):
        self.start()
        send = lambda: self.tmux.keys("Escape")
        send.__doc__ = "Escape"
        self.expect_keys(send, ["27"])

    def test_utf8_typed_reaches_line_input_as_cp437_and_comes_back(self):
        self.start()
        self.tmux.raw(b"\x05")
        self.tmux.wait_for(lambda s: s.text(22).startswith("line:"))
        self.tmux.text_in("eé£╔═─€")
        self.tmux.keys("Enter")
        screen = self.tmux.wait_for(lambda s: s.text(23).startswith("hex:"))
        self.assertEqual(screen.text(23).split()[1:], ["65", "82", "9c", "c9", "cd", "c4"])
        self.assertEqual(screen.text(24).rstrip(), "echo: eé£╔═─")


class ExitTest(ProbeCase):
    def test_normal_exit_leaves_the_terminal_as_found(self):
        self.start()
        self.tmux.raw(b"\x18")
        self.assert_left_clean(0)

    def test_ctrl_c_writes_caret_c_and_ends_with_255(self):
        self.start()
        self.tmux.keys("C-c")
        self.assert_left_clean(255)
        self.assertIn("^C", self.tmux.capture().all_text())

    def test_termination_signals_during_a_key_wait_and_a_pause(self):
        for signal_number, pause in [(signal.SIGTERM, False), (signal.SIGHUP, False), (signal.SIGTERM, True)]:
            with self.subTest(signal=signal_number, pause=pause):
                self.start()
                if pause:
                    self.tmux.raw(b"\x10")
                    time.sleep(0.2)
                started = time.monotonic()
                os.kill(self.tmux.program_pid(), signal_number)
                self.assert_left_clean(128 + signal_number)
                self.assertLess(time.monotonic() - started, 2.5, "not noticed promptly")
                self.tmux.close()

    def test_child_gets_line_mode_and_the_screen_comes_back_whatever_it_did(self):
        out = os.path.join(os.environ.get("TMPDIR", "/tmp"), f"probe-child-{os.getpid()}")
        child = f"stty -a > {out}; printf '\\033[?1049l\\033[31;44mjunk\\033[2J'"
        self.start(env={"PROBE_CHILD": child})
        self.addCleanup(lambda: os.path.exists(out) and os.remove(out))
        self.tmux.raw(b"\x16")
        screen = self.tmux.wait_for(lambda s: log_text(s) == ["V"])
        with open(out) as f:
            modes = f.read()
        self.assertIn(" icanon", modes)
        self.assertIn(" echo", modes)
        self.assertEqual(self.tmux.pane("#{alternate_on}"), "1")
        self.assertEqual(screen.cell(2, 1).ch, "☺")
        self.assertEqual(screen.cell(19 + 14, 2).pc_attr(), 0x1E)
        self.assertEqual(screen.cell(70, 10).pc_attr(), 0x07)
        self.tmux.raw(b"\x18")
        self.assert_left_clean(0)


class NotATerminalTest(unittest.TestCase):
    def test_refuses_without_a_terminal(self):
        for name, kwargs in [
            ("stdin", {"stdin": subprocess.DEVNULL}),
            ("stdout", {"stdin": None}),
        ]:
            with self.subTest(redirected=name):
                result = subprocess.run([PROBE], capture_output=True, text=True, timeout=10, **kwargs)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, "")
                self.assertEqual(len(result.stderr.splitlines()), 1, result.stderr)


if __name__ == "__main__":
    PROBE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
