"""Prints each figure of the performance table from Google Benchmark JSON
files: the median time of the measured benchmark and of its baseline over
the repetitions, and their ratio. Codec figures are throughput ratios (the
baseline's time over the measured time: higher is better); the others are
time ratios (the measured time over the baseline's: lower is better)."""

import json
import statistics
import sys

# name, measured benchmark, baseline benchmark, throughput?
FIGURES = [
    ("bytebuffer-copy", "BM_ByteBufferCopy100K", "BM_Memcpy100K", True),
    ("fab-decode-literal", "BM_FabDecodeLiteral100K", "BM_Memcpy100K", True),
    ("fab-decode-copies", "BM_FabDecodeCopies100K", "BM_Memcpy100K", True),
    ("fab-decode-lz", "BM_FabDecodeLz100K", "BM_Memcpy100K", True),
    ("fab-encode-literal", "BM_FabEncodeLiteral100K", "BM_Memcpy100K", True),
    ("open-large", "BM_OpenLargest", "BM_FabDecodeLargest", False),
    ("save-large", "BM_SaveLargest", "BM_FabDecodeLargest", False),
    ("import-sheet-large", "BM_ImportLargestSheet", "BM_SpngDecodeLargestSheet", False),
    ("charset-repaint", "BM_CharsetRepaint", "BM_CharsetFloor", False),
    ("editchar-repaint", "BM_EditCharRepaint", "BM_EditCharFloor", False),
    ("editchar-click", "BM_EditCharClick", "BM_ClickFloor", False),
    ("startup", "BM_StartupEditor", "BM_StartupMinimal", False),
    ("startup-controls", "BM_StartupEditor", "BM_StartupControls", False),
]

UNIT_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def medians(paths):
    """The median time per iteration, in nanoseconds, of every benchmark."""
    times = {}
    for path in paths:
        with open(path) as f:
            for run in json.load(f)["benchmarks"]:
                if run.get("run_type") != "iteration":
                    continue
                ns = run["real_time"] * UNIT_NS[run["time_unit"]]
                name = run["run_name"].removesuffix("/real_time")
                times.setdefault(name, []).append(ns)
    return {name: (statistics.median(t), len(t)) for name, t in times.items()}


def show(ns):
    for unit, scale in (("ms", 1e6), ("us", 1e3)):
        if ns >= scale:
            return f"{ns / scale:.2f} {unit}"
    return f"{ns:.0f} ns"


def main():
    times = medians(sys.argv[1:])
    ratios = []
    print(f"{'figure':20} {'measured':>12} {'baseline':>12} {'reps':>5}  ratio")
    for name, measured, baseline, throughput in FIGURES:
        m, reps = times[measured]
        b, _ = times[baseline]
        ratio = b / m if throughput else m / b
        kind = "throughput vs " if throughput else "time vs "
        print(f"{name:20} {show(m):>12} {show(b):>12} {reps:>5}  {ratio:.3f}"
              f"  ({kind}{baseline})")
        ratios.append((name, ratio))
    for name, ratio in ratios:
        print(f"ratio {name} {ratio:.3f}")


main()
