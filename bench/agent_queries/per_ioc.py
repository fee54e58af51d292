#!/usr/bin/env python3
"""Per-IOC figures of a Google Benchmark JSON output over simulated IOCs.

    per_ioc.py RESULTS.json

For each IOC count (the benchmark's argument) it prints the median (or the
single run) as time per run, wall and CPU, and CPU time per IOC, and that
per-IOC figure against the one at 16 IOCs: 1.5 or less at 128 means the work
stays linear in IOCs. CPU time is the steadier figure on a shared machine.
"""
import json
import sys

SCALE = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    runs = json.load(open(sys.argv[1]))["benchmarks"]
    chosen = {}
    for b in runs:
        iocs = int(b["run_name"].split("/")[1])
        if b.get("aggregate_name") == "median" or (b.get("run_type") == "iteration" and
                                                  iocs not in chosen):
            chosen[iocs] = b
    print("%6s %6s %9s %10s %10s %11s %11s" % ("iocs", "found", "adapters", "wall_ms", "cpu_ms",
                                             "cpu_us/ioc", "vs_16_iocs"))
    per = {}
    for iocs in sorted(chosen):
        b = chosen[iocs]
        per[iocs] = 1e3 * b["cpu_time"] * SCALE[b["time_unit"]] / iocs
    for iocs in sorted(chosen):
        b = chosen[iocs]
        scale = SCALE[b["time_unit"]]
        ratio = "%.2f" % (per[iocs] / per[16]) if per.get(16) else "n/a"
        found = int(b.get("iocs_found", iocs))
        print("%6d %6d %9d %10.2f %10.2f %11.1f %11s" % (iocs, found, int(b.get("adapters", 0)),
                                                       b["real_time"] * scale,
                                                       b["cpu_time"] * scale, per[iocs], ratio))


if __name__ == "__main__":
    main()
