"""The ways out that are no key: the signals that ask a program to end and the faults,
in tmux, and a hang-up while a child runs and a termination while the terminal takes
no output, on a raw pseudo-terminal whose far end the test holds; then a file-size
limit below the shell's image. Each checks the exit status, the terminal given back
and that no swap file is left."""

import concurrent.futures
import fcntl
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import termios
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from readiness import notepad_ready, wait_file  # noqa: E402
from tmux_screen import TmuxScreen  # noqa: E402

PELMORIX = None  # set from the command line
SCRIBLET = None

# Runs the program as its child and reports how it ended: "exit N" or "signal N
# core C", then ends the same way (as sh would report it). A core may be dumped
# into the work directory, which the test removes.
WAIT_STATUS = """
import os, resource, sys
resource.setrlimit(resource.RLIMIT_CORE, (resource.RLIM_INFINITY, resource.RLIM_INFINITY))
pid = os.fork()
if pid == 0:
    os.execv(sys.argv[2], sys.argv[2:])
_, status = os.waitpid(pid, 0)
with open(sys.argv[1], "w") as f:
    if os.WIFSIGNALED(status):
        f.write(f"signal {os.WTERMSIG(status)} core {int(os.WCOREDUMP(status))}")
    else:
        f.write(f"exit {os.WEXITSTATUS(status)}")
"""

# The signals that ask a program to end, and the faults.
END_REQUESTS = [signal.SIGUSR1, signal.SIGUSR2, signal.SIGALRM, signal.SIGVTALRM,
                signal.SIGPROF, signal.SIGPWR, signal.SIGPIPE, signal.SIGIO, signal.SIGXCPU]
FAULTS = [signal.SIGSEGV, signal.SIGBUS, signal.SIGABRT, signal.SIGFPE, signal.SIGILL,
          signal.SIGTRAP, signal.SIGSYS]


def bar_ready(s):
    return s.text(1).startswith("      Wc-Utils") and s.cell(8, 1).bg == 7


class WorkCase(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="pelmorix-ways-out-")
        self.addCleanup(shutil.rmtree, self.work, True)
        self.swap = os.path.join(self.work, "SWAP.$$$")

    def utility(self, body):
        path = os.path.join(self.work, "makewild.exe")
        with open(path, "w") as f:
            f.write("#!/bin/sh\n" + body)
        os.chmod(path, 0o755)


class SignalTest(unittest.TestCase):
    @staticmethod
    def run_row(program, sig):
        """The failures of one row, as texts."""
        work = tempfile.mkdtemp(prefix="pelmorix-ways-out-")
        swap = os.path.join(work, "SWAP.$$$")
        status_file = os.path.join(work, "status")
        argv = ["env", "-u", "PELMORIX_SHELL", "sh", "-c", 'cd "$1" && shift && exec "$@"',
                "sh", work, sys.executable, "-c", WAIT_STATUS, status_file, program]
        tmux = TmuxScreen(argv, env={"PELMORIX_EMS": "off"})
        failures = []
        try:
            if program == PELMORIX:
                tmux.wait_for(bar_ready, timeout=10)
                # A utility that is not there: the swap file is made and held.
                tmux.keys("w", "Enter")
                wait_file(swap)
                tmux.wait_for(bar_ready)
            else:
                open(swap, "w").close()
                tmux.wait_for(notepad_ready, timeout=10)
            pid = int(tmux.pane("#{pane_pid}"))
            with open(f"/proc/{pid}/task/{pid}/children") as f:
                wrapper = int(f.read().split()[0])
            with open(f"/proc/{wrapper}/task/{wrapper}/children") as f:
                os.kill(int(f.read().split()[0]), sig)
            tmux.exit_code(timeout=10)
            with open(status_file) as f:
                status = f.read()
            expected = (f"signal {sig} core 1" if sig in FAULTS else f"exit {128 + sig}")
            if status != expected:
                failures.append(f"ended with {status}, expected {expected}")
            before, after = tmux.stty()
            if before != after:
                failures.append("terminal modes not given back")
            if tmux.pane("#{alternate_on}") != "0":
                failures.append("still on the alternate screen")
            if tmux.pane("#{cursor_flag}") != "1":
                failures.append("cursor left hidden")
            if program == PELMORIX and os.path.exists(swap):
                failures.append("swap file left behind")
        except Exception as error:  # noqa: BLE001 - reported with its row
            failures.append(f"{type(error).__name__}: {error}")
        finally:
            tmux.close()
            shutil.rmtree(work, True)
        return failures

    def test_end_requests_end_as_sigterm_does_and_faults_as_the_signal_would(self):
        rows = [(PELMORIX, sig) for sig in END_REQUESTS + FAULTS]
        rows += [(SCRIBLET, sig) for sig in (signal.SIGUSR1, signal.SIGSEGV)]
        with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
            results = list(pool.map(lambda row: (row, self.run_row(*row)), rows))
        for (program, sig), failures in results:
            with self.subTest(program=os.path.basename(program), signal=sig.name):
                self.assertEqual(failures, [])


# A session leader that outlives a hang-up and reports how the program ended.
LEADER = """
import os, signal, sys
signal.signal(signal.SIGHUP, lambda *_: None)
pid = os.fork()
if pid == 0:
    signal.signal(signal.SIGHUP, signal.SIG_DFL)
    os.execv(sys.argv[2], sys.argv[2:])
while True:
    try:
        _, status = os.waitpid(pid, 0)
        break
    except InterruptedError:
        pass
with open(sys.argv[1], "w") as f:
    f.write(str(os.waitstatus_to_exitcode(status)))
"""


class RawTerminal:
    """The program on a pseudo-terminal whose far end the test holds: closing it hangs
    the terminal up; not reading it blocks the output. The program is the session
    leader, which the kernel tells of a hang-up, or runs under one (the leader
    then writes its exit code to the file named)."""

    def __init__(self, work, leader_report=None):
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, b"\x19\x00\x50\x00\x00\x00\x00\x00")
        self.modes = termios.tcgetattr(slave)
        env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", PELMORIX_EMS="off")
        env.pop("PELMORIX_SHELL", None)
        argv = [PELMORIX]
        if leader_report:
            argv = [sys.executable, "-c", LEADER, leader_report, PELMORIX]
        self.process = subprocess.Popen(
            argv, cwd=work, env=env, stdin=slave, stdout=slave, stderr=slave,
            start_new_session=True,
            preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
        self.slave = slave
        self.seen = b""

    def read_menu_bar(self, timeout=15.0):
        """Reads until the menu bar is drawn: after the title's four seconds, the
        output falls quiet."""
        started = time.monotonic()
        last = started
        while True:
            now = time.monotonic()
            if now - started > 4.5 and now - last > 0.5:
                return
            if now - started > timeout:
                raise AssertionError("the menu bar was never drawn")
            if select.select([self.master], [], [], 0.1)[0]:
                self.seen += os.read(self.master, 65536)
                last = time.monotonic()

    def send(self, data):
        os.write(self.master, data)

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        for fd in (self.master, self.slave):
            try:
                os.close(fd)
            except OSError:
                pass


class RawTerminalTest(WorkCase):
    def start(self, leader_report=None):
        terminal = RawTerminal(self.work, leader_report)
        self.addCleanup(terminal.close)
        terminal.read_menu_bar()
        return terminal

    def test_a_hang_up_while_a_child_runs_hangs_the_child_up_and_ends_with_129(self):
        # A child that never reads the terminal and would run for ever.
        self.utility('trap \'touch hup; exit 1\' HUP\n'
                     'echo $$ > child\n'
                     'while :; do sleep 0.1; done\n')
        for leader in (False, True):
            with self.subTest(session_leader="another" if leader else "the shell"):
                for name in ("child", "hup", "code"):
                    if os.path.exists(os.path.join(self.work, name)):
                        os.remove(os.path.join(self.work, name))
                report = os.path.join(self.work, "code")
                terminal = self.start(report if leader else None)
                terminal.send(b"w\r")
                wait_file(os.path.join(self.work, "child"))
                with open(os.path.join(self.work, "child")) as f:
                    child = int(f.read())
                self.addCleanup(subprocess.run, ["kill", "-KILL", str(child)],
                                capture_output=True)
                os.close(terminal.master)
                terminal.master = -1
                try:
                    code = terminal.process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    self.fail("the shell did not end after the hang-up")
                if leader:
                    with open(report) as f:
                        code = int(f.read())
                self.assertEqual(code, 129)
                wait_file(os.path.join(self.work, "hup"), timeout=2)
                self.assertFalse(os.path.exists(self.swap))

    def test_a_termination_ends_the_program_while_the_terminal_takes_no_output(self):
        terminal = self.start()
        # Bar moves until the program's output fills the terminal, which the test
        # no longer reads.
        os.set_blocking(terminal.master, False)
        deadline = time.monotonic() + 3
        while time.monotonic() < deadline:
            try:
                terminal.send(b"\x1b[C" * 100)
            except BlockingIOError:
                time.sleep(0.05)
        time.sleep(0.5)
        self.assertIsNone(terminal.process.poll())
        started = time.monotonic()
        terminal.process.send_signal(signal.SIGTERM)
        try:
            code = terminal.process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.fail("SIGTERM did not end the program while its output was blocked")
        self.assertEqual(code, 128 + signal.SIGTERM)
        self.assertLess(time.monotonic() - started, 3)
        self.assertEqual(termios.tcgetattr(terminal.slave), terminal.modes)


class FileSizeLimitTest(WorkCase):
    def test_a_swap_file_cut_short_by_the_limit_abandons_the_run_and_the_shell_goes_on(self):
        self.utility('touch started\n')
        limit = ("import resource, os, sys; "
                 "resource.setrlimit(resource.RLIMIT_FSIZE, (4096, 4096)); "
                 "os.execv(sys.argv[1], sys.argv[1:])")
        argv = ["env", "-u", "PELMORIX_SHELL", "sh", "-c", 'cd "$1" && shift && exec "$@"',
                "sh", self.work, sys.executable, "-c", limit, PELMORIX]
        tmux = TmuxScreen(argv, env={"PELMORIX_EMS": "off"})
        self.addCleanup(tmux.close)
        tmux.wait_for(bar_ready, timeout=10)
        tmux.keys("w", "Enter")
        wait_file(self.swap)
        # The run is abandoned and told: no child, and the menu is back after a key.
        tmux.wait_for(lambda s: "the shell could not be swapped out" in s.text(11), timeout=5)
        tmux.keys("x")
        tmux.wait_for(lambda s: s.cell(10, 3).bg == 2 and "Could not" not in s.all_text())
        self.assertFalse(os.path.exists(os.path.join(self.work, "started")))
        self.assertLessEqual(os.path.getsize(self.swap), 4096)
        tmux.keys("Escape")
        tmux.wait_for(lambda s: s.cell(10, 3).bg != 2)
        tmux.keys("q")
        self.assertEqual(tmux.exit_code(timeout=10), 0)
        before, after = tmux.stty()
        self.assertEqual(before, after)
        self.assertFalse(os.path.exists(self.swap))


if __name__ == "__main__":
    PELMORIX = os.path.abspath(sys.argv.pop(1))
    SCRIBLET = os.path.abspath(sys.argv.pop(1))
    unittest.main()
