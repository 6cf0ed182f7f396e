#!/usr/bin/env python3
"""Sums the benchmarks' tables up in one Markdown table (used by bench/run-all.sh).

    summary.py FOLDER COUNT

FOLDER holds cmd.1..COUNT (the benchmark command) and out.1..COUNT (what it printed). A table in
an output is a header line naming "cat_s" or "secs" followed by rows of as many fields ("|"
separators do not count); the columns are found by name.
"""

import os
import sys


def tables(text):
    header = None
    for line in text.splitlines():
        fields = [f for f in line.split() if f != "|"]
        if header and len(fields) == len(header):
            yield dict(zip(header, fields))
        elif "cat_s" in fields or "secs" in fields:
            header = fields
        else:
            header = None


def pick(row, *names):
    return next((row[k] for k in names if k in row), "?")


def rows(cmd, out):
    for row in tables(out):
        if "passthrough" in cmd and pick(row, "pages", "job").rstrip("p").isdigit():
            yield (pick(row, "MB", "job_MB"), "ordinary", pick(row, "jf_s"), pick(row, "jf/cat"),
                   pick(row, "ps/cat", "pstops/cat"), pick(row, "jf_KiB", "jf_peak_KiB"))
        elif "decomposition" in cmd and row.get("path") == "decomposition":
            yield (pick(row, "job_MB", "MB"), "decomposition", pick(row, "secs"), pick(row, "vs_cat"),
                   "", pick(row, "jf_peak_KiB", "jf_KiB"))


def main():
    work, count = sys.argv[1], int(sys.argv[2])
    found = []
    for i in range(1, count + 1):
        with open(os.path.join(work, f"cmd.{i}")) as f:
            cmd = f.read().strip()
        with open(os.path.join(work, f"out.{i}")) as f:
            found.extend(rows(cmd, f.read()))
    # pstops is measured once per job size, on the pass-through benchmark's job (the decomposition
    # benchmark's job is the same but for a few feature lines in its setup).
    pstops = {r[0]: r[4] for r in found if r[1] == "ordinary"}
    found = [r[:4] + ((r[4] or pstops.get(r[0], "")),) + r[5:] for r in found]
    print("| job | path | seconds | vs cat | pstops vs cat | jobfilter peak KiB |")
    print("|---|---|---|---|---|---|")
    for mb, path, secs, vs_cat, ps, kib in sorted(found, key=lambda r: (int(r[0]) if r[0].isdigit() else 0,
                                                                        r[1] != "ordinary")):
        print(f"| {mb} MB | {path} | {secs} | {vs_cat} | {ps} | {kib} |")


if __name__ == "__main__":
    main()
