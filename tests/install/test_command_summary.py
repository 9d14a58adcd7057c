"""The test command's closing line: scripts/test.sh, run on stand-ins for its
steps (the set-up, the checks, the builds, ctest and the fuzzers), sums every
suite in one last line "N passed, N failed", goes on after a failure, and exits
non-zero when anything failed; also with standard input closed, as CI runs it.

usage: test_command_summary.py <source-dir>
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = None
FUZZERS = ["key_decoder", "line_input", "name_encoding", "command_line", "menu_file",
           "editor_file", "note_file"]


def executable(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write("#!/bin/sh\n" + text)
    os.chmod(path, 0o755)


class TestCommandSummaryTest(unittest.TestCase):
    def setUp(self):
        self.top = tempfile.mkdtemp(prefix="pelmorix-summary-")
        os.makedirs(os.path.join(self.top, "scripts"))
        shutil.copy(os.path.join(SOURCE, "scripts", "test.sh"), os.path.join(self.top, "scripts"))
        # Each stand-in fails when its name is in FAIL.
        for name in ["install-deps.sh", "check-layers.sh", "check-host-includes.sh",
                     "check-format.sh", "check-shell.sh", "check-tidy.sh"]:
            executable(os.path.join(self.top, "scripts", name),
                       f'case " $FAIL " in *" {name} "*) exit 1 ;; esac\n')
        executable(os.path.join(self.top, "scripts", "build.sh"),
                   'case " $FAIL " in *" build:$(basename "$1") "*) exit 1 ;; esac\n')
        for target in FUZZERS:
            executable(os.path.join(self.top, "build-fuzz", "tests", "fuzz", f"{target}_fuzz"),
                       f'case " $FAIL " in *" fuzz:{target} "*) echo crash; exit 1 ;; esac\n'
                       'echo "Done 10 runs in 10 second(s)"\n')
        # ctest: 10 tests in the plain build, 8 in the sanitizer one; CTEST_FAILED of them fail.
        executable(os.path.join(self.top, "bin", "ctest"),
                   'dir=$(basename "$2"); all=10; [ "$dir" = build-asan ] && all=8\n'
                   'bad=0; case " $FAIL " in *" ctest:$dir "*) bad=3 ;; *" ctest-none:$dir "*) '
                   'echo "No tests were found!!!"; exit 8 ;; esac\n'
                   'echo "$(( (all - bad) * 100 / all ))% tests passed, $bad tests failed out of $all"\n'
                   '[ "$bad" -eq 0 ]\n')

    def tearDown(self):
        shutil.rmtree(self.top)

    def test_the_last_line_sums_every_suite(self):
        # Steps: set-up, 5 checks, 3 builds, 7 fuzz runs (16) and 18 tests of ctest.
        rows = [
            ("", 0, "34 passed, 0 failed"),
            ("ctest:build", 1, "31 passed, 3 failed"),
            ("ctest:build-asan fuzz:menu_file", 1, "30 passed, 4 failed"),
            ("check-layers.sh", 1, "33 passed, 1 failed"),
            ("check-tidy.sh", 1, "33 passed, 1 failed"),
            # A build that fails is one failure; its tests (and clang-tidy, which
            # reads its compile commands) are not run.
            ("build:build", 1, "22 passed, 1 failed"),
            ("ctest-none:build-asan", 1, "26 passed, 1 failed"),
            # Without its tools nothing can run.
            ("install-deps.sh", 1, "0 passed, 1 failed"),
        ]
        for fail, code, line in rows:
            with self.subTest(fail=fail):
                env = dict(os.environ, FAIL=fail, CI="true",
                           PATH=os.path.join(self.top, "bin") + ":" + os.environ["PATH"])
                # Standard input closed, as CI runs it.
                result = subprocess.run(
                    ["bash", "-c", 'exec "$0" <&-', os.path.join(self.top, "scripts", "test.sh")],
                    env=env, capture_output=True, text=True, timeout=60)
                self.assertEqual(result.returncode, code, result.stdout + result.stderr)
                self.assertEqual(result.stdout.splitlines()[-1], line, result.stdout)


if __name__ == "__main__":
    SOURCE = os.path.abspath(sys.argv[1])
    unittest.main(argv=sys.argv[:1], verbosity=2)
