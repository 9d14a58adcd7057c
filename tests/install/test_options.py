"""--help and --version (-h, -V) of both programs: answered on standard output
with exit code 0 before the terminal is touched; an unknown option refused with a
usage line on standard error and exit code 2, the terminal untouched too.

usage: test_options.py <pelmorix> <scriblet>
"""

import os
import re
import select
import subprocess
import sys
import termios
import unittest

PROGRAMS = {}


def run_on_pty(argv, env=None):
    """Runs argv with a fresh pseudo-terminal as its terminal; returns the exit
    code, the bytes it sent, and the terminal modes before and after."""
    master, slave = os.openpty()
    before = termios.tcgetattr(slave)
    child = subprocess.Popen(argv, stdin=slave, stdout=slave, stderr=slave,
                             start_new_session=True, env=env)
    output = b""
    try:
        code = child.wait(timeout=10)
    finally:
        if child.poll() is None:
            child.kill()
            child.wait()
    while select.select([master], [], [], 0.2)[0]:
        chunk = os.read(master, 4096)
        if not chunk:
            break
        output += chunk
    after = termios.tcgetattr(slave)
    os.close(slave)
    os.close(master)
    return code, output, before, after


def run_piped(argv, stdout=subprocess.PIPE):
    return subprocess.run(argv, stdin=subprocess.DEVNULL, stdout=stdout,
                          stderr=subprocess.PIPE, timeout=10)


class StandardOptionsTest(unittest.TestCase):
    def check_help(self, name, text):
        self.assertTrue(text.startswith(f"Usage: {name} [-h | --help] [-V | --version]\n"),
                        text)
        self.assertTrue(text.endswith(f"See {name}(1).\n"), text)
        self.assertNotIn("\x1b", text)
        for line in text.splitlines():
            self.assertLessEqual(len(line), 79, line)

    def test_answers_on_a_terminal_without_touching_it(self):
        for name, path in PROGRAMS.items():
            for option in ["--help", "-h"]:
                with self.subTest(program=name, option=option):
                    code, output, before, after = run_on_pty([path, option])
                    self.assertEqual(code, 0)
                    # No escape sequence, no alternate screen, the modes as they were.
                    self.check_help(name, output.decode().replace("\r\n", "\n"))
                    self.assertEqual(before, after)
            for option in ["--version", "-V"]:
                with self.subTest(program=name, option=option):
                    code, output, before, after = run_on_pty([path, option])
                    self.assertEqual(code, 0)
                    self.assertRegex(output.decode(), rf"^{name} \d+(\.\d+)+\r\n$")
                    self.assertEqual(before, after)

    def test_answers_off_a_terminal_and_ignores_other_arguments(self):
        for name, path in PROGRAMS.items():
            for argv, option in [(["--help"], "help"), (["notes.txt", "--help"], "help"),
                                 (["-h"], "help"), (["x", "-h", "--version"], "help"),
                                 (["-hv"], "help"), (["--help", "--bogus"], "help"),
                                 (["--version"], "version"), (["-V"], "version"),
                                 (["x", "--version", "--help"], "version")]:
                with self.subTest(program=name, argv=argv):
                    result = run_piped([path] + argv)
                    self.assertEqual(result.returncode, 0)
                    self.assertEqual(result.stderr, b"")
                    if option == "help":
                        self.check_help(name, result.stdout.decode())
                    else:
                        self.assertRegex(result.stdout.decode(), rf"^{name} \d+(\.\d+)+\n$")

    def test_other_arguments_start_the_program_as_usual(self):
        # Off a terminal the program itself refuses, which shows it was started.
        for name, path in PROGRAMS.items():
            for argv in [[], ["notes.txt"], ["-"], ["--", "--help"], ["--", "-h"],
                         ["--", "--bogus"]]:
                with self.subTest(program=name, argv=argv):
                    result = run_piped([path] + argv)
                    self.assertEqual(result.returncode, 2)
                    self.assertEqual(result.stdout, b"")
                    self.assertEqual(
                        result.stderr.decode(),
                        f"{name}: standard input and output must be a terminal\n")

    def test_an_unknown_option_is_refused_with_a_usage_line(self):
        for name, path in PROGRAMS.items():
            usage = f"Usage: {name} [-h | --help] [-V | --version]\n"
            for argv, fault in [(["--bogus"], "--bogus"), (["-x"], "-x"), (["--hel"], "--hel"),
                                (["-vh"], "-v"), (["--help=x"], "--help=x"),
                                (["notes.txt", "-q", "--help"], "-q")]:
                with self.subTest(program=name, argv=argv):
                    result = run_piped([path] + argv)
                    self.assertEqual(result.returncode, 2)
                    self.assertEqual(result.stdout, b"")
                    self.assertEqual(result.stderr.decode(),
                                     f'{name}: unknown option "{fault}"\n' + usage)
            with self.subTest(program=name, on="a terminal"):
                # Nothing is sent but the message: no alternate screen, the modes as
                # they were.
                code, output, before, after = run_on_pty([path, "--bogus"])
                self.assertEqual(code, 2)
                self.assertEqual(output.decode(),
                                 f'{name}: unknown option "--bogus"\r\n' + usage.replace("\n", "\r\n"))
                self.assertEqual(before, after)

    def test_a_terminal_type_it_cannot_drive_exits_2_untouched(self):
        for name, path in PROGRAMS.items():
            for term in ["no-such-terminal-type", "dumb"]:
                with self.subTest(program=name, term=term):
                    env = dict(os.environ, TERM=term)
                    code, output, before, after = run_on_pty([path], env)
                    self.assertEqual(code, 2)
                    self.assertEqual(output.decode(),
                                     f'{name}: cannot drive the terminal type "{term}"\r\n')
                    self.assertEqual(before, after)

    def test_an_answer_that_cannot_be_written_fails(self):
        for name, path in PROGRAMS.items():
            for option in ["--help", "--version"]:
                with self.subTest(program=name, option=option):
                    with open("/dev/full", "wb") as full:
                        result = run_piped([path, option], stdout=full)
                    self.assertEqual(result.returncode, 1)
                    self.assertTrue(re.match(rf"{name}: write error", result.stderr.decode()),
                                    result.stderr)


if __name__ == "__main__":
    PROGRAMS["pelmorix"] = os.path.abspath(sys.argv[1])
    PROGRAMS["scriblet"] = os.path.abspath(sys.argv[2])
    unittest.main(argv=sys.argv[:1], verbosity=2)
