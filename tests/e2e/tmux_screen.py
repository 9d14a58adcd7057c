"""Runs a program in a detached tmux session at exactly 80 x 25 and reads its screen.

Standard library only. Each TmuxScreen has a tmux server of its own, so that tests
can run side by side. The program is started by a small shell script that records
`stty -g` before and after it and its exit code, then keeps the pane open so that
the screen left behind can be read too.
"""

import os
import re
import shlex
import shutil
import subprocess
import tempfile
import time

# PC colour number of each ANSI colour number, and back.
ANSI_TO_PC = [0, 4, 2, 6, 1, 5, 3, 7]

# The 256-colour index and the RGB value each ANSI colour number goes out as where
# the programs send the PC's own colours; read back as that colour number, with
# the code sent kept beside it.
PC_RGB = [(0, 0, 0), (170, 0, 0), (0, 170, 0), (170, 85, 0), (0, 0, 170), (170, 0, 170),
          (0, 170, 170), (170, 170, 170), (85, 85, 85), (255, 85, 85), (85, 255, 85),
          (255, 255, 85), (85, 85, 255), (255, 85, 255), (85, 255, 255), (255, 255, 255)]
PC_256 = [16, 124, 34, 130, 19, 127, 37, 248, 240, 203, 83, 227, 63, 207, 87, 231]
FROM_256 = {index: colour for colour, index in enumerate(PC_256)}
FROM_RGB = {rgb: colour for colour, rgb in enumerate(PC_RGB)}

# The VT100 line-drawing set, which tmux reports between SO and SI.
LINE_DRAWING = dict(zip("qxlkmjtuwvna0fg~yz{}`,+-.h", "─│┌┐└┘├┤┬┴┼▒█°±·≤≥π£◆←→↑↓░"))

SGR = re.compile(r"\x1b\[([0-9;:]*)m")
OTHER_ESCAPE = re.compile(r"\x1b(\[[0-9;:?]*[@-~]|\][^\x07\x1b]*(\x07|\x1b\\)|.)")


class Cell:
    """fg and bg are ANSI colour numbers (None: the terminal's own); fg_code and
    bg_code the SGR parameters they came as ("97", "38;5;231", "38;2;255;255;255")."""
    __slots__ = ("ch", "fg", "bg", "bold", "blink", "reverse", "underline", "fg_code", "bg_code")

    def __init__(self, ch, fg, bg, bold, blink, reverse=False, underline=False,
                 fg_code=None, bg_code=None):
        self.ch, self.fg, self.bg, self.bold, self.blink = ch, fg, bg, bold, blink
        self.reverse, self.underline = reverse, underline
        self.fg_code, self.bg_code = fg_code, bg_code

    def mono(self):
        """What a terminal without colours shows: the attributes that are on."""
        names = ("bold", "blink", "reverse", "underline")
        return " ".join(n for n in names if getattr(self, n)) or "plain"

    def pc_attr(self, bold_is_bright=False):
        """The PC attribute byte the cell shows; default colours count as 7 on 0."""
        fg = 7 if self.fg is None else self.fg
        bg = 0 if self.bg is None else self.bg
        pc_fg = ANSI_TO_PC[fg & 7] + (fg & 8)
        if bold_is_bright and self.bold:
            pc_fg |= 8
        return pc_fg + 16 * ANSI_TO_PC[bg & 7] + (0x80 if self.blink else 0)


def parse_capture(text, width, height):
    """Turns `capture-pane -p -e -N` output into rows of Cells."""
    rows = []
    fg = bg = fg_code = bg_code = None
    bold = blink = reverse = underline = False
    line_drawing = False
    for line in text.split("\n")[:height]:
        cells = []
        i = 0
        while i < len(line):
            m = SGR.match(line, i)
            if m:
                params = [int(p) if p else 0 for p in re.split("[;:]", m.group(1))] or [0]
                k = 0
                while k < len(params):
                    p = params[k]
                    if p == 0:
                        fg = bg = None
                        bold = blink = reverse = underline = False
                    elif p == 1:
                        bold = True
                    elif p == 22:
                        bold = False
                    elif p == 5:
                        blink = True
                    elif p == 25:
                        blink = False
                    elif p == 4:
                        underline = True
                    elif p == 24:
                        underline = False
                    elif p == 7:
                        reverse = True
                    elif p == 27:
                        reverse = False
                    elif 30 <= p <= 37:
                        fg = p - 30
                    elif p == 39:
                        fg = None
                    elif 40 <= p <= 47:
                        bg = p - 40
                    elif p == 49:
                        bg = None
                    elif 90 <= p <= 97:
                        fg = p - 90 + 8
                    elif 100 <= p <= 107:
                        bg = p - 100 + 8
                    elif p in (38, 48) and k + 2 < len(params) and params[k + 1] == 5:
                        colour = FROM_256.get(params[k + 2], params[k + 2])
                        code = f"{p};5;{params[k + 2]}"
                        if p == 38:
                            fg, fg_code = colour, code
                        else:
                            bg, bg_code = colour, code
                        k += 2
                    elif p in (38, 48) and k + 4 < len(params) and params[k + 1] == 2:
                        rgb = tuple(params[k + 2:k + 5])
                        colour = FROM_RGB.get(rgb, rgb)
                        code = f"{p};2;{rgb[0]};{rgb[1]};{rgb[2]}"
                        if p == 38:
                            fg, fg_code = colour, code
                        else:
                            bg, bg_code = colour, code
                        k += 4
                    k += 1
                    if p in (0, 39) or 30 <= p <= 37 or 90 <= p <= 97:
                        fg_code = str(p) if fg is not None else None
                    if p in (0, 49) or 40 <= p <= 47 or 100 <= p <= 107:
                        bg_code = str(p) if bg is not None else None
                i = m.end()
                continue
            if line[i] in "\x0e\x0f":
                line_drawing = line[i] == "\x0e"
                i += 1
                continue
            if line[i] == "\x1b":
                m = OTHER_ESCAPE.match(line, i)
                i = m.end() if m else i + 1
                continue
            ch = LINE_DRAWING.get(line[i], line[i]) if line_drawing else line[i]
            cells.append(Cell(ch, fg, bg, bold, blink, reverse, underline, fg_code, bg_code))
            i += 1
        while len(cells) < width:
            cells.append(Cell(" ", None, None, False, False))
        rows.append(cells[:width])
    while len(rows) < height:
        rows.append([Cell(" ", None, None, False, False) for _ in range(width)])
    return rows


class Screen:
    """One captured screen: text and colours, 1-based columns and rows."""

    def __init__(self, rows):
        self.rows = rows

    def cell(self, column, row):
        return self.rows[row - 1][column - 1]

    def text(self, row, x1=1, x2=None):
        cells = self.rows[row - 1]
        return "".join(c.ch for c in cells[x1 - 1 : x2 if x2 else len(cells)])

    def all_text(self):
        return "\n".join(self.text(r) for r in range(1, len(self.rows) + 1))

    def page_cells(self):
        """The page's 80 x 25 cells at the top left, each character with its PC
        attribute: what a screen is compared by."""
        return [[(c.ch, c.pc_attr()) for c in row[:80]] for row in self.rows[:25]]


class TmuxScreen:
    def __init__(self, argv, term="tmux-256color", env=None, width=80, height=25, options=()):
        """options: tmux commands for its configuration (`set -wg alternate-screen off`)."""
        self.dir = tempfile.mkdtemp(prefix="pelmorix-e2e-")
        self.socket = os.path.join(self.dir, "tmux.sock")
        self.width, self.height = width, height
        settings = {"TERM": term, "LANG": "C.UTF-8", "LC_ALL": ""}
        settings.update(env or {})
        exports = " ".join(f"{k}={shlex.quote(v)}" for k, v in settings.items())
        script = os.path.join(self.dir, "run.sh")
        with open(script, "w") as f:
            f.write(
                # A Ctrl-C on a line-mode terminal (while a child of the program
                # runs) reaches this script too: it must live on to record the end.
                "trap : INT\n"
                f"stty -g > {self.dir}/before\n"
                f"env {exports} {' '.join(shlex.quote(a) for a in argv)}\n"
                f"echo $? > {self.dir}/rc.tmp && mv {self.dir}/rc.tmp {self.dir}/rc\n"
                f"stty -g > {self.dir}/after\n"
                "exec sleep 3600\n"
            )
        config = "/dev/null"
        if options:
            config = os.path.join(self.dir, "tmux.conf")
            with open(config, "w") as f:
                f.write("".join(line + "\n" for line in options))
        self.tmux(
            "-f", config, "new-session", "-d", "-s", "main",
            "-x", str(width), "-y", str(height), "sh " + shlex.quote(script),
        )

    def tmux(self, *args):
        return subprocess.run(
            ["tmux", "-S", self.socket] + list(args),
            check=True, capture_output=True, text=True,
        ).stdout

    def close(self):
        """Ends the tmux server and removes its directory (socket, script, records)."""
        subprocess.run(["tmux", "-S", self.socket, "kill-server"], capture_output=True)
        shutil.rmtree(self.dir, ignore_errors=True)

    # Input.
    def keys(self, *names):
        """tmux key names (Up, F1, BTab, C-Up, M-a, Escape, Enter...)."""
        self.tmux("send-keys", "-t", "main", *names)

    def text_in(self, text):
        self.tmux("send-keys", "-t", "main", "-l", text)

    def raw(self, data):
        """Bytes exactly as given (ASCII and escape sequences)."""
        self.tmux("send-keys", "-t", "main", "-H", *[f"{b:02x}" for b in data])

    def resize(self, width, height):
        self.tmux("resize-window", "-t", "main", "-x", str(width), "-y", str(height))
        self.width, self.height = width, height

    # Output.
    def capture(self):
        text = self.tmux("capture-pane", "-t", "main", "-p", "-e", "-N")
        return Screen(parse_capture(text, self.width, self.height))

    def pane(self, fmt):
        return self.tmux("display-message", "-t", "main", "-p", fmt).strip()

    def wait_for(self, predicate, timeout=5.0):
        """Waits until predicate(screen) holds; returns the screen (or fails)."""
        deadline = time.monotonic() + timeout
        while True:
            screen = self.capture()
            if predicate(screen):
                return screen
            if time.monotonic() > deadline:
                raise AssertionError("screen never matched:\n" + screen.all_text())
            time.sleep(0.03)

    def settle(self, quiet=0.25, timeout=5.0):
        """Waits until the screen stays the same for `quiet` seconds."""
        deadline = time.monotonic() + timeout
        last = self.capture().all_text()
        since = time.monotonic()
        while time.monotonic() < deadline:
            time.sleep(0.05)
            now = self.capture().all_text()
            if now != last:
                last, since = now, time.monotonic()
            elif time.monotonic() - since >= quiet:
                break
        return self.capture()

    def program_pid(self):
        """The program under the wrapper shell."""
        shell = self.pane("#{pane_pid}")
        for task in os.listdir(f"/proc/{shell}/task"):
            with open(f"/proc/{shell}/task/{task}/children") as f:
                children = f.read().split()
            if children:
                return int(children[0])
        return None

    def exit_code(self, timeout=5.0):
        deadline = time.monotonic() + timeout
        path = os.path.join(self.dir, "rc")
        while not os.path.exists(path):
            if time.monotonic() > deadline:
                raise AssertionError("program did not end")
            time.sleep(0.02)
        # The script writes "after" right after the exit code.
        after = os.path.join(self.dir, "after")
        while not os.path.exists(after) or os.path.getsize(after) == 0:
            time.sleep(0.02)
        with open(path) as f:
            return int(f.read())

    def stty(self):
        """`stty -g` before the program and after it ended."""
        with open(os.path.join(self.dir, "before")) as f:
            before = f.read().strip()
        with open(os.path.join(self.dir, "after")) as f:
            after = f.read().strip()
        return before, after
