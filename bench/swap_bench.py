#!/usr/bin/env python3
"""Swap benchmarks: builds tests/bench/swap_bench in Release (build-perf), runs it once
with its repetitions on pinned cores, and prints the targets' ratios and the times,
each as the median with the spread over the repetitions [lowest..highest], and the
machine's load before and after the run.

The ratios are the benchmark's own counters: each route's round trip beside its
baseline timed the same way in the same process (x_memcpy for the EMS copies,
x_plain_io for the file route with its image check). Targets: EMS copies within
2.5x memcpy, the file route within 1.8x plain I/O, at every size.

Usage: bench/swap_bench.py [--repetitions N] [--cores 0,1] [--no-build] [--json FILE]
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(TOP, "build-perf")
BINARY = os.path.join(BUILD, "tests", "bench", "swap_bench")
TARGETS = {"BM_EmsCopies": ("x_memcpy", 2.5), "BM_FileCopies": ("x_plain_io", 1.8)}
TIMES = ["BM_EmsCopies", "BM_FileCopies", "BM_Memcpy", "BM_PlainWriteRead", "BM_ImageCheck"]
WHOLE = ["BM_EmsWhole", "BM_FileWhole", "BM_ShrinkGrow"]


def build():
    subprocess.run(["cmake", "-S", TOP, "-B", BUILD, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", BUILD, "--target", "swap_bench"], check=True,
                   stdout=subprocess.DEVNULL)


def load():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def spread(values, digits):
    return (f"{statistics.median(values):.{digits}f} "
            f"[{min(values):.{digits}f}..{max(values):.{digits}f}]")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--repetitions", type=int, default=5)
    parser.add_argument("--cores", default="0,1")
    parser.add_argument("--no-build", action="store_true")
    parser.add_argument("--json", help="keep the benchmark's own JSON output here")
    args = parser.parse_args()
    if not args.no_build:
        build()
    with tempfile.TemporaryDirectory() as scratch:
        out = args.json or os.path.join(scratch, "swap_bench.json")
        before = load()
        subprocess.run(["taskset", "-c", args.cores, BINARY,
                        f"--benchmark_repetitions={args.repetitions}",
                        "--benchmark_display_aggregates_only=true",
                        f"--benchmark_out={out}", "--benchmark_out_format=json"],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        after = load()
        with open(out) as f:
            report = json.load(f)
    runs = {}
    for run in report["benchmarks"]:
        if run.get("run_type") != "iteration":
            continue
        name, _, size = run["run_name"].partition("/")
        runs.setdefault((name, size), []).append(run)
    sizes = sorted({size for _, size in runs if size}, key=int)
    context = report["context"]
    print(f"swap_bench: {args.repetitions} repetitions on cores {args.cores} of "
          f"{context['num_cpus']} CPUs; load average (1, 5, 15 min) before {before}, "
          f"after {after}")
    print()
    print("| size | EMS copies / memcpy | file route with check / plain I/O |")
    print("|---|---:|---:|")
    met = True
    for size in sizes:
        cells = []
        for name, (counter, target) in TARGETS.items():
            ratios = [run[counter] for run in runs[(name, size)]]
            met = met and statistics.median(ratios) <= target and max(ratios) <= target
            cells.append(f"{spread(ratios, 2)}x")
        print(f"| {int(size) // 1024} KiB | " + " | ".join(cells) + " |")
    print()
    print("| size, us | " + " | ".join(name[3:] for name in TIMES) + " |")
    print("|---|" + "---:|" * len(TIMES))
    for size in sizes:
        cells = [spread([run["real_time"] / 1000 for run in runs[(name, size)]], 2)
                 for name in TIMES]
        print(f"| {int(size) // 1024} KiB | " + " | ".join(cells) + " |")
    print()
    print("| size | check GB/s | check, % of the file route | " +
          " | ".join(f"{name[3:]}, us" for name in WHOLE) +
          " | RSS idle / while the child runs (file whole), KiB |")
    print("|---|---:|---:|" + "---:|" * len(WHOLE) + "---:|")
    for size in sizes:
        cells = [spread([run["bytes_per_second"] / 1e9 for run in runs[("BM_ImageCheck", size)]], 1),
                 spread([run["check_pct"] for run in runs[("BM_FileCopies", size)]], 0)]
        cells += [spread([run["real_time"] / 1000 for run in runs[(name, size)]], 1)
                  for name in WHOLE]
        file_whole = runs[("BM_FileWhole", size)]
        cells.append(f"{statistics.median(run['rss_idle_KiB'] for run in file_whole):,.0f} / "
                     f"{statistics.median(run['rss_child_KiB'] for run in file_whole):,.0f}")
        print(f"| {int(size) // 1024} KiB | " + " | ".join(cells) + " |")
    launch = runs[("BM_LaunchBeyondPause", "")]
    print()
    print(f"launch beyond its pause: {spread([run['real_time'] / 1000 for run in launch], 1)} us, "
          f"image {int(launch[0]['image_bytes'])} bytes")
    print()
    print("targets (EMS copies <= 2.5x memcpy, file route <= 1.8x plain I/O, every size "
          "and every repetition): " + ("met" if met else "NOT met"))
    return 0 if met else 1


if __name__ == "__main__":
    sys.exit(main())
