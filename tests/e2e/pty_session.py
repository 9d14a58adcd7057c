"""Runs a program on a raw pseudo-terminal and keeps every byte it writes.

Standard library only. For what tmux cannot show as it is: a terminal whose
character set is CP437, whose bytes tmux would take for broken UTF-8.
"""

import fcntl
import os
import pty
import select
import signal
import struct
import termios
import time

# Settings of the developer's own terminal that would change what the program sends.
CLEARED = ("NO_COLOR", "PELMORIX_CHARSET", "PELMORIX_REP", "PELMORIX_PALETTE", "ESCDELAY",
           "TERMINFO", "TERMINFO_DIRS")


class PtySession:
    def __init__(self, argv, env=None, cwd=None, width=80, height=25, cursor_report=None):
        """cursor_report: what the terminal answers to each ESC [ 6 n (none: it
        does not answer)."""
        self.cursor_report = cursor_report
        self.queries = 0
        settings = {k: v for k, v in os.environ.items() if k not in CLEARED}
        settings.update({"LANG": "C.UTF-8", "LC_ALL": ""})
        settings.update(env or {})
        self.output = b""
        self.status = None
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            try:
                if cwd:
                    os.chdir(cwd)
                os.execvpe(argv[0], argv, settings)
            finally:
                os._exit(127)
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", height, width, 0, 0))

    def _read(self, timeout):
        ready, _, _ = select.select([self.fd], [], [], timeout)
        if not ready:
            return False
        try:
            data = os.read(self.fd, 65536)
        except OSError:  # the program has gone and the pty is closed
            data = b""
        if not data:
            return None
        self.output += data
        if self.cursor_report is not None:
            asked = self.output.count(b"\x1b[6n")
            while self.queries < asked:
                os.write(self.fd, self.cursor_report)
                self.queries += 1
        return True

    def read_until(self, predicate, timeout=10.0):
        """Reads until predicate(all bytes so far) holds; returns those bytes."""
        deadline = time.monotonic() + timeout
        while not predicate(self.output):
            left = deadline - time.monotonic()
            if left <= 0 or self._read(min(left, 0.1)) is None:
                raise AssertionError(f"never came; the last bytes: {self.output[-300:]!r}")
        return self.output

    def settle(self, quiet=0.3, timeout=5.0):
        """Reads until nothing more comes for `quiet` seconds."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline and self._read(quiet):
            pass
        return self.output

    def send(self, data, pause=0.15):
        os.write(self.fd, data)
        time.sleep(pause)

    def exit_code(self, timeout=10.0):
        deadline = time.monotonic() + timeout
        while self.status is None:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.status = os.waitstatus_to_exitcode(status)
                break
            if time.monotonic() > deadline:
                raise AssertionError("program did not end")
            self._read(0.05)
        self.settle(quiet=0.1, timeout=1)
        return self.status

    def close(self):
        if self.status is None:
            try:
                os.kill(self.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            os.waitpid(self.pid, 0)
            self.status = -9
        os.close(self.fd)
