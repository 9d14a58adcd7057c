"""What the end-to-end tests wait for: a file a child or a program makes, and the
notepad's menu drawn whole (its bar coloured)."""
import os
import time


def notepad_ready(s):
    return "Note Pad Menu" in s.text(10) and s.cell(31, 12).bg is not None


def wait_file(path, timeout=5.0):
    deadline = time.monotonic() + timeout
    while not os.path.exists(path):
        if time.monotonic() > deadline:
            raise AssertionError(f"{os.path.basename(path)} never appeared")
        time.sleep(0.02)
