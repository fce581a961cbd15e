"""Turns a benchmark run's raw samples into latest.md, latest.csv and the
chart latest.png (drawn with gnuplot).

    python3 bench/report.py <results dir>
"""
import csv
import json
import os
import statistics
import subprocess
import sys

FRAME_MS = 1000 / 60


def percentile(values, p):
    ordered = sorted(values)
    if not ordered:
        return float("nan")
    rank = (len(ordered) - 1) * p / 100
    low = int(rank)
    high = min(low + 1, len(ordered) - 1)
    return ordered[low] + (ordered[high] - ordered[low]) * (rank - low)


class Figure:
    """One measured quantity for both sides: the median and the spread
    (lowest to highest round) of each."""

    def __init__(self, key, name, unit, ours, theirs, target_text, met, digits=2, pooled=None):
        self.key, self.name, self.unit = key, name, unit
        self.ours, self.theirs = ours, theirs
        self.target_text, self.met, self.digits = target_text, met, digits
        self.pooled = pooled

    def median(self, side):
        values = self.ours if side == 0 else self.theirs
        return statistics.median(values) if values else float("nan")

    def spread(self, side):
        values = self.ours if side == 0 else self.theirs
        return (min(values), max(values)) if values else (float("nan"), float("nan"))

    def ratio(self):
        theirs = self.median(1)
        return self.median(0) / theirs if theirs else float("nan")

    def cell(self, side):
        low, high = self.spread(side)
        d = self.digits
        return f"{self.median(side):.{d}f} ({low:.{d}f}–{high:.{d}f})"


def figures(raw):
    runs = raw["runs"]

    def per_round(subject, key):
        return [r[key] for r in runs if r["subject"] == subject and r.get(key) is not None]

    def switch_per_round(subject, p):
        return [percentile(r["switch_ms"], p) for r in runs if r["subject"] == subject and r["switch_ms"]]

    def pooled(subject):
        return [v for r in runs if r["subject"] == subject for v in r["switch_ms"]]

    out = []
    window = Figure("window", "Cold start: exec → window shown", "s",
                    per_round("workstation", "window_s"), per_round("chromium", "window_s"), "—", None)
    loaded = Figure("loaded", "Cold start: exec → three portals loaded", "s",
                    per_round("workstation", "loaded_s"), per_round("chromium", "loaded_s"), "≤ 0.8 × Chromium", None)
    loaded.met = loaded.ratio() <= 0.8
    memory = Figure("memory", f"Memory: PSS of the process tree {raw['settle_seconds']:.0f} s after load", "MiB",
                    per_round("workstation", "pss_mib"), per_round("chromium", "pss_mib"), "≤ 0.5 × Chromium", None, 0)
    memory.met = memory.ratio() <= 0.5
    idle = Figure("idle", f"Idle CPU over {raw['idle_seconds']:.0f} s, % of one core", "%",
                  per_round("workstation", "idle_cpu_pct"), per_round("chromium", "idle_cpu_pct"), "< 0.3 %", None, 3)
    idle.met = idle.median(0) < 0.3
    ours_pooled, theirs_pooled = pooled("workstation"), pooled("chromium")
    switch50 = Figure("switch50", "Portal switch, key → page visible, median", "ms",
                      switch_per_round("workstation", 50), switch_per_round("chromium", 50), "—", None, 1,
                      pooled=(statistics.median(ours_pooled) if ours_pooled else float("nan"),
                              statistics.median(theirs_pooled) if theirs_pooled else float("nan")))
    switch95 = Figure("switch95", "Portal switch, key → page visible, p95", "ms",
                      switch_per_round("workstation", 95), switch_per_round("chromium", 95), "≤ 16.7 ms", None, 1,
                      pooled=(percentile(ours_pooled, 95), percentile(theirs_pooled, 95)))
    switch95.met = bool(ours_pooled) and switch95.pooled[0] <= FRAME_MS
    out += [window, loaded, memory, idle, switch50, switch95]

    clip = raw["clipboard"]
    native = [statistics.median(c["native_ms"]) for c in clip]
    process = [statistics.median(c["process_ms"]) for c in clip]
    # The process's first read sets the clipboard up; the sniffer pays that once, at start.
    first_gap = max(c["read_max_tick_gap_ms"][0] for c in clip)
    first_read = max(c["native_ms"][0] for c in clip)
    reading_gap = max(g for c in clip for g in c["read_max_tick_gap_ms"][1:])
    idle_gap = max(c["idle_max_tick_gap_ms"] for c in clip)
    clipboard = Figure("clipboard", "Clipboard read: native read on the main loop, median (C: one `xclip -o` process per read)", "ms",
                       native, process, "≤ 0.25 × process per read, main loop never held", None, 2)
    # A read that held the main loop would stretch the 1 ms timer's gap beyond what the machine alone causes.
    clipboard.blocked = reading_gap > max(idle_gap, 2.0) + 1.0
    clipboard.gaps = (reading_gap, idle_gap, first_gap, first_read)
    clipboard.met = clipboard.ratio() <= 0.25 and not clipboard.blocked
    out.append(clipboard)

    size = raw["size"]
    mib = 1024 * 1024
    out.append(Figure("stripped", "Size: stripped executable (vs. Chromium package installed)", "MiB",
                      [size["stripped_bytes"] / mib], [size["chromium_installed_bytes"] / mib], "—", None, 1))
    out.append(Figure("installed", "Size: `cmake --install` tree (vs. Chromium package installed)", "MiB",
                      [size["installed_bytes"] / mib], [size["chromium_installed_bytes"] / mib], "—", None, 1))
    return out


def verdict(figure):
    if figure.met is None:
        return "—"
    return "met" if figure.met else "**missed**"


def write_markdown(raw, figs, path):
    runs = raw["runs"]
    methods = sorted({r["switch_method"] for r in runs if r["subject"] == "workstation"})

    def arrival(subject):
        values = [v for r in runs if r["subject"] == subject for v in r.get("switch_arrival_ms", [])]
        return statistics.median(values) if values else float("nan")
    lines = [
        "# Workstation vs. Chromium (three tabs)",
        "",
        f"{raw['rounds']} rounds in alternation, heavy demo portal pages, one Xvfb display. "
        f"Load average before: {raw['load_before'] or 'n/a'}; after: {raw['load_after']}.",
        "Cells: median (lowest–highest round). Switch latency p95 and median are also pooled over all "
        f"{raw['switches']} switches of every round, in the Ratio column's note.",
        "",
        "| Figure | Unit | Workstation | Chromium | Ratio W ÷ C | Target | Result |",
        "|---|---|---|---|---|---|---|",
    ]
    for f in figs:
        ratio = f"{f.ratio():.2f}"
        if f.pooled:
            ratio += f" (pooled {f.pooled[0]:.1f} vs {f.pooled[1]:.1f})"
        lines.append(f"| {f.name} | {f.unit} | {f.cell(0)} | {f.cell(1)} | {ratio} | {f.target_text} | {verdict(f)} |")
    clip = next(f for f in figs if f.key == "clipboard")
    lines += [
        "",
        f"Clipboard: largest gap of a 1 ms main-loop timer while reads were in flight {clip.gaps[0]:.2f} ms, "
        f"without reads {clip.gaps[1]:.2f} ms ({'held' if clip.blocked else 'never held'}); "
        f"the process's first read, which sets the clipboard up, took {clip.gaps[3]:.1f} ms "
        f"with a gap of {clip.gaps[2]:.1f} ms.",
        f"Workstation portal switch driven by: {', '.join(methods)}. Switch medians by the server's arrival "
        f"time of the visibility report instead of the page's clock: workstation {arrival('workstation'):.1f} ms, "
        f"Chromium {arrival('chromium'):.1f} ms.",
        "",
        "Processes counted (last round):",
        "",
    ]
    for subject in ("workstation", "chromium"):
        last = [r for r in runs if r["subject"] == subject][-1]
        counts = {}
        for name in last["processes"]:
            counts[name] = counts.get(name, 0) + 1
        lines.append(f"- {subject}: " + ", ".join(f"{n} × {c}" for n, c in sorted(counts.items())))
    lines.append("")
    with open(path, "w") as out:
        out.write("\n".join(lines))


def write_csv(figs, path):
    with open(path, "w", newline="") as out:
        writer = csv.writer(out)
        writer.writerow(["figure", "unit", "workstation_median", "workstation_min", "workstation_max",
                         "chromium_median", "chromium_min", "chromium_max", "ratio", "target", "met"])
        for f in figs:
            writer.writerow([f.key, f.unit, f"{f.median(0):.4f}", *(f"{v:.4f}" for v in f.spread(0)),
                             f"{f.median(1):.4f}", *(f"{v:.4f}" for v in f.spread(1)), f"{f.ratio():.4f}",
                             f.target_text, "" if f.met is None else ("yes" if f.met else "no")])


# Panels of the chart: figure keys drawn side by side, and a dashed target line.
PANELS = [
    ("Cold start (s)", ["window", "loaded"], lambda by: 0.8 * by["loaded"].median(1)),
    ("Memory, PSS (MiB)", ["memory"], lambda by: 0.5 * by["memory"].median(1)),
    ("Idle CPU (% of a core)", ["idle"], lambda by: 0.3),
    ("Portal switch (ms)", ["switch50", "switch95"], lambda by: FRAME_MS),
    ("Clipboard read (ms)", ["clipboard"], lambda by: 0.25 * by["clipboard"].median(1)),
    ("Size (MiB, log scale; C: the Chromium packages)", ["stripped", "installed"], None),
]
SHORT = {"window": "window", "loaded": "loaded", "memory": "PSS", "idle": "idle", "switch50": "median",
         "switch95": "p95", "clipboard": "read", "stripped": "stripped", "installed": "installed"}


def write_chart(figs, directory):
    by = {f.key: f for f in figs}
    script = ["set terminal pngcairo size 1500,860 font 'DejaVu Sans,10'",
              f"set output '{os.path.join(directory, 'latest.png')}'",
              "set multiplot layout 2,3 title 'Workstation (blue) vs. Chromium (orange); clipboard: native read vs. xclip process; dashed: target'",
              "set style fill solid 0.8 border -1", "set boxwidth 0.8", "set grid ytics", "set yrange [0:*]",
              "set key off", "set xtics nomirror"]
    for index, (title, keys, target) in enumerate(PANELS):
        data = os.path.join(directory, f".chart{index}.dat")
        with open(data, "w") as out:
            for key in keys:
                f = by[key]
                for side, colour in ((0, "0x2563eb"), (1, "0xf97316")):
                    low, high = f.spread(side)
                    label = f"{SHORT[key]} {'W' if side == 0 else 'C'}"
                    out.write(f"\"{label}\" {f.median(side):.6f} {low:.6f} {high:.6f} {colour}\n")
        script.append(f"set title '{title}'")
        # Sizes differ by orders of magnitude.
        script.append("set logscale y" if keys[0] == "stripped" else "unset logscale y")
        script.append("set yrange [0.1:*]" if keys[0] == "stripped" else "set yrange [0:*]")
        script.append(f"set xrange [-0.5:{2 * len(keys) - 0.5}]")
        plot = (f"plot '{data}' using 0:2:5:xtic(1) with boxes lc rgb variable, "
                f"'' using 0:2:3:4 with yerrorbars lc rgb 'black' pt -1")
        if target is not None:
            plot += f", {target(by):.6f} with lines dt 2 lw 2 lc rgb '#dc2626'"
        script.append(plot)
    script.append("unset multiplot")
    subprocess.run(["gnuplot"], input="\n".join(script), text=True, check=True)
    for index in range(len(PANELS)):
        os.remove(os.path.join(directory, f".chart{index}.dat"))


def main():
    directory = sys.argv[1]
    with open(os.path.join(directory, "latest.json")) as f:
        raw = json.load(f)
    figs = figures(raw)
    write_markdown(raw, figs, os.path.join(directory, "latest.md"))
    write_csv(figs, os.path.join(directory, "latest.csv"))
    write_chart(figs, directory)
    with open(os.path.join(directory, "latest.md")) as f:
        print(f.read())


if __name__ == "__main__":
    main()
