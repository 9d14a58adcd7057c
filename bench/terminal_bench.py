#!/usr/bin/env python3
"""Terminal benchmarks: Pelmorix beside dialog --menu, whiptail --menu and mc's menus.

Builds the release binary, installs the peers when they are missing (Debian packages
dialog, whiptail, mc), runs each program through termbench.py in the same
pseudo-terminal harness at 80 x 25 under TERM=xterm-256color, and prints one table:
first paint (bytes, exec to its last byte), bytes and latency per highlight move in
the bar and in a pull-down, opening and closing a pull-down, and peak RSS.

It then works out, from Pelmorix's own screens read back through tmux, the shortest
encoding of each change (one cursor move per run of changed cells, one SGR where the
colours change, each colour in the code it was sent in, the characters in UTF-8) and
of one pass over the first screen, and prints the ratios the bytes sent have to them.

Last, under each terminal type of REPAINT_TERMS, the repaint after a child: the
first line of Wc-Utils starts a stand-in that waits for Enter, and the bytes from
that Enter on (the child's end and the shell's repaint) are set beside one pass
over the page the shell shows again, read back through tmux under the same TERM.

Usage: bench/terminal_bench.py [--runs N] [--no-install] [--termbench PATH] [--repaint-only]
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build-bench")
PELMORIX = os.path.join(BUILD, "shell", "pelmorix")
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
from tmux_screen import TmuxScreen  # noqa: E402

PEER_PACKAGES = ["dialog", "whiptail", "mc"]
REPAINT_TERMS = ["xterm-256color", "screen-256color", "tmux-256color", "linux"]
# The stand-in child: nothing on the screen, back to the shell at Enter.
REPAINT_CHILD = "#!/bin/sh\nread -r answer\n"
REPAINT_STEPS = ["wait:4600", "Enter#open", "Enter#launch", "wait:1500", "Enter#repaint"]
MENU_ITEMS = [w for i in range(1, 11) for w in (str(i), f"item {i}")]

# label, command, steps, quit keys. The title window stays 4 s: the first key waits.
PROGRAMS = [
    ("pelmorix", [PELMORIX],
     ["wait:4600", "Right#bar*3", "Left#bar*3", "Enter#open", "Down#drop*2", "Up#drop*2",
      "Esc#close"], ["Q"]),
    ("dialog --menu", ["dialog", "--menu", "Choose", "20", "60", "10"] + MENU_ITEMS,
     ["Down#drop*3", "Up#drop*3"], ["Esc"]),
    ("whiptail --menu", ["whiptail", "--menu", "Choose", "20", "60", "10"] + MENU_ITEMS,
     ["Down#drop*3", "Up#drop*3"], ["Esc"]),
    ("mc menus", ["mc", "-u"],
     ["wait:500", "F9#enter", "Right#bar*2", "Left#bar*2", "Down#open", "Down#drop*2",
      "Up#drop*2", "Esc#close"], ["F10"]),
]


def build():
    subprocess.run(["cmake", "-S", ROOT, "-B", BUILD, "-G", "Ninja",
                    "-DCMAKE_BUILD_TYPE=Release"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["ninja", "-C", BUILD, "pelmorix"], check=True, stdout=subprocess.DEVNULL)


def install_peers():
    missing = [p for p in PEER_PACKAGES if shutil.which(p) is None]
    if not missing:
        return
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    subprocess.run(sudo + ["apt-get", "install", "-y", "-qq", "--no-install-recommends"] + missing,
                   check=True, env=env)


def run_termbench(termbench, label, argv, steps, quit_keys, runs, home):
    out = os.path.join(home, label.split()[0] + ".json")
    command = [sys.executable, termbench, "--runs", str(runs), "--warmup", "1",
               "--term", "xterm-256color", "--env", "HOME=" + home, "--label", label,
               "--save", out, "--cwd", ROOT if label == "pelmorix" else home]
    for key in quit_keys:
        command += ["--quit", key]
    subprocess.run(command + steps + ["--"] + argv, check=True, stdout=subprocess.DEVNULL)
    with open(out) as f:
        return json.load(f)["summary"]


def median(figure):
    return figure["median"] if figure else None


# ---------------------------------------------------------------- shortest encodings

def sgr_length(pen, cell):
    """Bytes of the one SGR that goes from pen (None: unknown) to the cell's colours,
    each colour in the code the terminal was sent it in (same palette: 97, or
    38;5;231 where the PC's own colours go out through the 256-colour set)."""
    def fg(c):
        return "39" if c.fg is None else c.fg_code or (str(30 + c.fg) if c.fg < 8 else str(82 + c.fg))

    def bg(c):
        return "49" if c.bg is None else c.bg_code or (str(40 + c.bg) if c.bg < 8 else str(92 + c.bg))

    want = (cell.fg, cell.bg, cell.bold, cell.blink)
    if pen == want:
        return 0
    params = []
    if pen is None or (pen[2] and not cell.bold) or (pen[3] and not cell.blink):
        params = (["0"] if pen is not None else []) + (["1"] if cell.bold else []) + \
                 (["5"] if cell.blink else []) + [fg(cell), bg(cell)]
    else:
        params += ["1"] if cell.bold and not pen[2] else []
        params += ["5"] if cell.blink and not pen[3] else []
        params += [fg(cell)] if cell.fg != pen[0] else []
        params += [bg(cell)] if cell.bg != pen[1] else []
    return len("\x1b[" + ";".join(params) + "m")


def shortest(before, after, rows=25, columns=80):
    """One cursor move per run of changed cells (CUP, or HPA or CUF on the same row),
    one SGR where the colours change (the first one states both colours), the
    characters in UTF-8. before None: every cell counts (one pass over the screen)."""
    total = 0
    pen = None
    last = None  # (row, column after the previous run)
    for row in range(1, rows + 1):
        column = 1
        while column <= columns:
            cell = after.cell(column, row)
            old = before.cell(column, row) if before else None
            same = old is not None and (old.ch, old.fg, old.bg, old.bold, old.blink) == \
                (cell.ch, cell.fg, cell.bg, cell.bold, cell.blink)
            if same:
                column += 1
                continue
            if last != (row, column):
                moves = [len(f"\x1b[{row};{column}H")]
                if last and last[0] == row:
                    moves += [len(f"\x1b[{column}G"), len(f"\x1b[{column - last[1]}C")]
                total += min(moves)
            total += sgr_length(pen, cell) + len(cell.ch.encode())
            pen = (cell.fg, cell.bg, cell.bold, cell.blink)
            column += 1
            last = (row, column)
    return total


def pelmorix_shortest():
    """Shortest encodings of Pelmorix's first paint and of each step, from tmux."""
    tmux = TmuxScreen(["sh", "-c", f"cd {ROOT} && exec {PELMORIX}"], term="xterm-256color")
    try:
        time.sleep(0.5)
        first = tmux.settle(quiet=0.3)
        figures = {"first paint": [shortest(None, first)]}
        tmux.wait_for(lambda s: s.text(1).startswith("      Wc-Utils") and s.cell(8, 1).bg == 7,
                      timeout=10)
        screen = tmux.settle(quiet=0.3)
        for key, label in [("Right", "bar")] * 3 + [("Left", "bar")] * 3 + [("Enter", "open")] + \
                [("Down", "drop")] * 2 + [("Up", "drop")] * 2 + [("Escape", "close")]:
            tmux.keys(key)
            time.sleep(0.15)
            after = tmux.settle(quiet=0.3)
            figures.setdefault(label, []).append(shortest(screen, after))
            screen = after
        return {label: statistics.median(v) for label, v in figures.items()}
    finally:
        tmux.close()


# ---------------------------------------------------------------- repaint after a child

def repaint_directory(home):
    directory = os.path.join(home, "repaint")
    os.makedirs(directory, exist_ok=True)
    child = os.path.join(directory, "makewild.exe")
    with open(child, "w") as f:
        f.write(REPAINT_CHILD)
    os.chmod(child, 0o755)
    return directory


def repaint_bytes(termbench, term, runs, directory, home):
    out = os.path.join(home, f"repaint-{term}.json")
    command = [sys.executable, termbench, "--runs", str(runs), "--warmup", "1", "--term", term,
               "--env", "HOME=" + home, "--label", f"repaint {term}", "--save", out,
               "--cwd", directory, "--quit", "Esc", "--quit", "Q"]
    subprocess.run(command + REPAINT_STEPS + ["--", PELMORIX], check=True,
                   stdout=subprocess.DEVNULL)
    with open(out) as f:
        return median(json.load(f)["summary"]["keys"]["repaint"]["bytes"])


def repaint_shortest(term, directory):
    """One pass over the page shown again after the child, as tmux shows it."""
    tmux = TmuxScreen(["sh", "-c", f"cd {directory} && exec {PELMORIX}"], term=term)
    try:
        tmux.wait_for(lambda s: s.text(1).startswith("      Wc-Utils") and s.cell(8, 1).bg == 7,
                      timeout=10)
        tmux.keys("Enter")
        tmux.settle(quiet=0.3)
        tmux.keys("Enter")
        time.sleep(1.5)
        tmux.keys("Enter")
        time.sleep(0.3)
        return shortest(None, tmux.settle(quiet=0.3))
    finally:
        tmux.close()


def print_repaints(termbench, runs, home):
    directory = repaint_directory(home)
    print(f"\nRepaint after a child, 80 x 25, median of {runs} runs after one warm-up "
          "(target: at most 1.1)\n")
    print("| TERM | bytes sent | shortest | ratio |")
    print("|---|---:|---:|---:|")
    for term in REPAINT_TERMS:
        sent = repaint_bytes(termbench, term, runs, directory, home)
        best = repaint_shortest(term, directory)
        print(f"| {term} | {fmt(sent)} | {fmt(best)} | {sent / best:.2f} |")


# ---------------------------------------------------------------- table

def fmt(value, digits=0):
    if value is None:
        return "-"
    return f"{value:,.{digits}f}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--no-install", action="store_true", help="do not install the peers")
    parser.add_argument("--termbench", default="/work/shared/tools/termbench.py")
    parser.add_argument("--repaint-only", action="store_true",
                        help="only the repaint after a child, on each terminal type")
    args = parser.parse_args()

    build()
    home = tempfile.mkdtemp(prefix="pelmorix-bench-")
    if args.repaint_only:
        print_repaints(args.termbench, args.runs, home)
        shutil.rmtree(home, ignore_errors=True)
        return
    if not args.no_install:
        install_peers()
    results = {}
    for label, argv, steps, quit_keys in PROGRAMS:
        if shutil.which(argv[0]) is None and not os.path.exists(argv[0]):
            print(f"{label}: not installed, left out", file=sys.stderr)
            continue
        results[label] = run_termbench(args.termbench, label, argv, steps, quit_keys,
                                       args.runs, home)

    columns = [("first paint bytes", lambda s: median(s["startup"]["bytes"]), 0),
               ("exec to first paint ms", lambda s: median(s["startup"]["settle_ms"]), 2)]
    for step, name in [("bar", "bar move"), ("drop", "menu move"), ("open", "open"),
                       ("close", "close")]:
        columns.append((f"{name} bytes",
                        lambda s, k=step: median(s["keys"][k]["bytes"]) if k in s["keys"] else None,
                        0))
        if step in ("bar", "drop"):
            columns.append((f"{name} ms",
                            lambda s, k=step: median(s["keys"][k]["latency_ms"])
                            if k in s["keys"] else None, 2))
    columns.append(("peak RSS KiB", lambda s: median(s["rss_kib"]["tree_hwm_kib"]), 0))
    columns.append(("CPU ms per run", lambda s: median(s["cpu_ms"]), 1))

    print(f"80 x 25, TERM=xterm-256color, median of {args.runs} runs after one warm-up\n")
    print("| figure | " + " | ".join(results) + " |")
    print("|---|" + "---:|" * len(results))
    for name, get, digits in columns:
        print(f"| {name} | " + " | ".join(fmt(get(s), digits) for s in results.values()) + " |")

    if "pelmorix" in results and shutil.which("tmux"):
        best = pelmorix_shortest()
        ours = results["pelmorix"]
        print("\nPelmorix against the shortest encoding of the same change "
              "(target: moves at most 1.5, first paint at most 1.0)\n")
        print("| change | bytes sent | shortest | ratio |")
        print("|---|---:|---:|---:|")
        sent = {"first paint": median(ours["startup"]["bytes"])}
        for k in ("bar", "drop", "open", "close"):
            sent[k] = median(ours["keys"][k]["bytes"])
        for k, name in [("first paint", "first paint (one pass)"), ("bar", "bar move"),
                        ("drop", "menu move"), ("open", "open"), ("close", "close")]:
            print(f"| {name} | {fmt(sent[k])} | {fmt(best[k])} | {sent[k] / best[k]:.2f} |")
    if shutil.which("tmux"):
        print_repaints(args.termbench, args.runs, home)
    shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    main()
