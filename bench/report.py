#!/usr/bin/env python3
"""Turns the JSON that udt_bench writes into the table of figures and ratios.

Each figure is the median of the repetitions when the run had several
(bench/run interleaves them at random), else the single run's.  Every ratio
divides two figures of the same run: a conversion's throughput by the
limit's on the same text, an Init by the mapping and summing of its file.
"""

import argparse
import json
import statistics
import sys

TEXTS = [
    ("english", "English prose (English data)"),
    ("code", "Code-like text (English data)"),
    ("digits", "Digit-heavy text (English data)"),
    ("mixed", "Korean with Hanja and emoji (Korean data)"),
]
SETTINGS = [
    ("level0", "level 0"),
    ("level2", "level 2"),
    ("level4", "level 4"),
    ("level5", "level 5, custom row"),
    ("mode4", "mode 4"),
]
# The targets: English prose at levels 0, 2 and 4 at least 0.25x the
# limit, the other texts at least 0.15x.  Level 5 and mode 4 have none.
TARGETED_LEVELS = {"level0", "level2", "level4"}
FILES = [("1042", "Chr01042.udt (Korean, the largest bundled file)"),
         ("60000", "generated, 60,000 records")]
SIZES = [("1KiB", "1 KiB"), ("100KiB", "100 KiB"), ("10MiB", "10 MiB")]


def load(path):
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    runs = {}
    for b in data["benchmarks"]:
        if b.get("error_occurred"):
            sys.exit(f"bench/report.py: {b['name']}: {b.get('error_message', 'failed')}")
        if b.get("run_type") == "aggregate":
            continue
        runs.setdefault(b.get("run_name", b["name"]), []).append(b)
    return data["context"], runs


class Figures:
    def __init__(self, runs):
        self.runs = runs

    def median(self, name, field):
        values = [r[field] for r in self.runs.get(name, []) if field in r]
        if not values:
            sys.exit(f"bench/report.py: no {field} for {name}")
        return statistics.median(values)

    def rate(self, name):  # units per second
        return self.median(name, "items_per_second")

    def micros(self, name):
        scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}
        unit = self.runs[name][0]["time_unit"]
        return self.median(name, "real_time") * scale[unit]


def table(header, rows):
    lines = ["| " + " | ".join(header) + " |", "|" + "|".join("---" for _ in header) + "|"]
    lines += ["| " + " | ".join(row) + " |" for row in rows]
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("json")
    parser.add_argument("--command", default="bench/run")
    args = parser.parse_args()
    context, runs = load(args.json)
    fig = Figures(runs)
    reps = max(len(v) for v in runs.values())
    out = []
    out.append(f"Command: `{args.command}`  ")
    out.append(f"Machine: {context.get('num_cpus')} CPUs at {context.get('mhz_per_cpu')} MHz, "
               f"{context.get('date', '')[:10]}; {reps} repetition(s) of each benchmark, medians.")
    out.append("")

    # Conversion against the limit.
    rows = []
    missed = []
    worst_allocs = 0.0
    for text, text_label in TEXTS:
        limit = fig.rate(f"limit/{text}")
        for setting, setting_label in SETTINGS:
            count = fig.rate(f"convert/{text}/{setting}/count")
            fill = fig.rate(f"convert/{text}/{setting}/fill")
            items = fig.median(f"convert/{text}/{setting}/fill", "items_per_unit")
            allocs = max(fig.median(f"convert/{text}/{setting}/{m}", "allocs_per_unit")
                         for m in ("count", "fill"))
            worst_allocs = max(worst_allocs, allocs)
            target = (0.25 if text == "english" else 0.15) if setting in TARGETED_LEVELS else None
            met = ""
            if target is not None:
                ok = count / limit >= target and fill / limit >= target
                met = "yes" if ok else "**no**"
                if not ok:
                    missed.append(f"{text} {setting_label}")
            rows.append([text_label if setting == "level0" else "", setting_label,
                         f"{limit / 1e6:.0f}", f"{count / 1e6:.0f}", f"{count / limit:.2f}",
                         f"{fill / 1e6:.0f}", f"{fill / limit:.2f}", f"{items:.2f}", f"{allocs:g}",
                         f"{target:.2f}" if target is not None else "-", met])
    out.append("Conversion (M input units/s; ratios to the limit on the same text):")
    out.append("")
    out.append(table(["Text", "Setting", "Limit", "Count-only", "x limit", "Filled", "x limit",
                      "Items/unit", "Allocs/unit", "Target", "Met"], rows))
    out.append("")

    # Init against mapping and summing the file.
    rows = []
    for number, label in FILES:
        init = fig.micros(f"init/{number}")
        mapsum = fig.micros(f"mapsum/{number}")
        heap = fig.median(f"init/{number}", "heap_bytes")
        first = fig.micros(f"first/{number}")
        records = fig.median(f"mapsum/{number}", "records")
        size = fig.median(f"mapsum/{number}", "file_bytes")
        ratio_ok = init / mapsum <= 2.0
        heap_ok = heap <= 64 * 1024
        if not ratio_ok:
            missed.append(f"Init on {label}")
        if not heap_ok:
            missed.append(f"heap after Init on {label}")
        rows.append([label, f"{records:,.0f}", f"{size / 1024:,.0f} KiB", f"{init:.0f}",
                     f"{mapsum:.0f}", f"{init / mapsum:.2f}" + ("" if ratio_ok else " **over 2**"),
                     f"{heap / 1024:.1f} KiB" + ("" if heap_ok else " **over 64 KiB**"),
                     f"{first:.0f}"])
    out.append("Init (µs; the ratio's target is at most 2, the heap's at most 64 KiB beyond the mapping):")
    out.append("")
    out.append(table(["File", "Records", "Size", "Init + Close", "Map + sum", "Ratio",
                      "Heap after Init", "Init + 1 KiB conversion + Close"], rows))
    out.append("")

    # Cost against length.
    rows = []
    for size, label in SIZES:
        limit = fig.rate(f"scale/limit/{size}")
        conv = fig.rate(f"scale/convert/{size}")
        rows.append([label, f"{1e9 / limit:.2f}", f"{1e9 / conv:.2f}", f"{conv / limit:.2f}"])
    out.append("Cost against length (English prose, level 2, filled; ns per input unit):")
    out.append("")
    out.append(table(["Text", "Limit", "Conversion", "x limit"], rows))
    out.append("")

    # As a host converts: a count and a fill per text, the text converted
    # again and again, through the nine exports and through the engine.
    rows = []
    host_targets = {"english": ("at least", 0.33), "code": ("at least", 0.18),
                    "utterance": ("at most", 4.0)}
    for text, label in [("english", "English prose, 2.4 KB"), ("code", "Code-like text, 1.6 KB"),
                        ("utterance", "A 100-unit utterance")]:
        limit = fig.rate(f"host/limit/{text}")
        for api in ("exports", "engine"):
            rate = fig.rate(f"host/{api}/{text}")
            kind, target = host_targets[text]
            if kind == "at least":
                figure, ok = rate / limit, rate / limit >= target
                shown = f"{figure:.2f}x the limit's rate"
            else:
                figure, ok = limit / rate, limit / rate <= target
                shown = f"{figure:.1f}x the limit's time"
            if not ok:
                missed.append(f"{label} through the {api}")
            rows.append([label if api == "exports" else "", api, f"{limit / 1e6:.0f}",
                         f"{rate / 1e6:.0f}", shown, f"{kind} {target:g}",
                         "yes" if ok else "**no**"])
    out.append("As a host converts, count and fill per text (M input units/s, level 2):")
    out.append("")
    out.append(table(["Text", "Through", "Limit", "Count + fill", "Figure", "Target", "Met"], rows))
    out.append("")
    engine_heap = fig.median("host/engine/english", "engine_heap_bytes")
    reader_heap = fig.median("host/engine/english", "reader_heap_bytes")
    out.append(f"Heap of an English engine beyond its file: {engine_heap / 1024:.1f} KiB; "
               f"of a reader (settings, plans and name steps): {reader_heap / 1024:.1f} KiB.")
    out.append("")

    # The reading options, every one on against every one off.
    rows = []
    for level in (2, 4):
        off = fig.rate(f"options/off/level{level}")
        on = fig.rate(f"options/on/level{level}")
        ok = on / off >= 0.7
        if not ok:
            missed.append(f"reading options at level {level}")
        rows.append([f"level {level}", f"{off / 1e6:.0f}", f"{on / 1e6:.0f}", f"{on / off:.2f}",
                     "at least 0.7", "yes" if ok else "**no**"])
    out.append("Reading options (English prose, 2.4 KB, count + fill through the engine; "
               "M input units/s):")
    out.append("")
    out.append(table(["Level", "Options off", "Every option on", "x off", "Target", "Met"], rows))
    out.append("")

    # Thread scaling: one shared engine, a reader per thread.
    threads = sorted(int(name.rsplit(":", 1)[1]) for name in runs if name.startswith("threads/"))
    if threads:
        one = fig.rate(f"threads/real_time/threads:{threads[0]}")
        limit_one = fig.rate(f"threads_limit/real_time/threads:{threads[0]}")
        rows = []
        for n in threads:
            rate = fig.rate(f"threads/real_time/threads:{n}")
            limit = fig.rate(f"threads_limit/real_time/threads:{n}")
            ok = rate / one >= 0.8 * n
            if not ok:
                missed.append(f"{n} threads")
            rows.append([str(n), f"{rate / 1e6:.0f}", f"{rate / one:.2f}", f"{rate / one / n:.2f}",
                         "yes" if ok else "**no**", f"{limit / limit_one:.2f}"])
        out.append("Thread scaling (English prose, count + fill, one engine, a reader per thread; "
                   "target: at least 0.8 x the thread count up to the physical cores; the last "
                   "column is the limit loop on as many threads, which shares nothing, against "
                   "itself on one: how far the machine scales):")
        out.append("")
        out.append(table(["Threads", "M units/s, all threads", "x one thread", "per thread",
                          "Met", "Limit loop, x one thread"], rows))
        out.append("")

    out.append(f"Allocations per converted unit in steady state, over every conversion above: "
               f"{worst_allocs:g}.")
    out.append("Targets not met in this run: " + (", ".join(missed) if missed else "none") + ".")
    if "--smoke" in args.command:
        out.append("(A smoke run times each benchmark once and briefly: its ratios are not a measurement.)")
    print("\n".join(out))


if __name__ == "__main__":
    main()
