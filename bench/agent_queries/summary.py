#!/usr/bin/env python3
"""Median figures of the query benchmark's runs, with the goals.

    summary.py FIGURES.tsv CONNECTIONS MAIN_METHOD...

FIGURES.tsv has one line per run, connection count and method: run,
connections, method, requests per second, that against os.version, agent CPU
milliseconds per request, that against os.version. For the given connection
count it prints, per method, the median of each figure over the runs and
whether the method meets the goals: agent CPU per request within 3x that of
os.version (2x for the main methods named after the first, which is
os.version itself) and at least 0.25 of os.version's throughput. A last line
gives os.version's median CPU per request and the count of goals missed.
"""
import statistics
import sys


def number(text):
    try:
        return float(text)
    except ValueError:
        return None


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    path, connections, main_methods = sys.argv[1], sys.argv[2], sys.argv[3:]
    baseline = main_methods[0]
    figures = {}
    order = []
    with open(path) as f:
        for line in f:
            run, conns, method, rate, rate_ratio, ms, ms_ratio = line.rstrip("\n").split("\t")
            if conns != connections:
                continue
            if method not in figures:
                figures[method] = []
                order.append(method)
            figures[method].append((number(rate), number(rate_ratio), number(ms), number(ms_ratio)))

    def median(values):
        values = [v for v in values if v is not None]
        return statistics.median(values) if values else None

    print("%-46s %10s %9s %11s %9s %6s  %s" % ("method", "req_per_s", "vs_os.ver", "ms_cpu/req",
                                              "vs_os.ver", "limit", "goal"))
    missed = 0
    for method in order:
        rows = figures[method]
        rate, rate_ratio, ms, ms_ratio = (median([r[i] for r in rows]) for i in range(4))
        limit = 2.0 if method in main_methods[1:] else 3.0
        if method == baseline:
            verdict = "-"
        elif ms_ratio is None or rate_ratio is None:
            verdict = "no figure"
            missed += 1
        else:
            problems = []
            if ms_ratio > limit:
                problems.append("cpu %.2fx > %gx" % (ms_ratio, limit))
            if rate_ratio < 0.25:
                problems.append("throughput %.3f < 0.25" % rate_ratio)
            verdict = "MISSED: " + ", ".join(problems) if problems else "met"
            missed += bool(problems)

        def show(value, fmt):
            return fmt % value if value is not None else "n/a"

        print("%-46s %10s %9s %11s %9s %5gx  %s" % (method, show(rate, "%.0f"),
                                                   show(rate_ratio, "%.3f"), show(ms, "%.4f"),
                                                   show(ms_ratio, "%.2f"), limit, verdict))
    base = median([r[2] for r in figures.get(baseline, [])])
    print("%s: %s ms of agent CPU per request (median); goals missed: %d of %d methods" %
          (baseline, "%.4f" % base if base is not None else "n/a", missed, max(len(order) - 1, 0)))


if __name__ == "__main__":
    main()
