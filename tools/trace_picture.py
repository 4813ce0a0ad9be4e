#!/usr/bin/env python3
"""Draws a velm_trace.json as a timeline: one row per slot, a bar per command.

Usage: tools/trace_picture.py [TRACE [PICTURE]]
       (defaults: velm_trace.json, velm_trace.png)

Compiles are blue, the link orange, a command that failed red; the run's
own event is the grey bar on the row at the top. Needs matplotlib (Debian:
python3-matplotlib).
"""

import json
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402  (after the backend is chosen)

COLOURS = {"compile": "#4c78a8", "link": "#f58518"}
FAILED = "#e45756"


def main():
    trace_path = sys.argv[1] if len(sys.argv) > 1 else "velm_trace.json"
    picture_path = sys.argv[2] if len(sys.argv) > 2 else "velm_trace.png"
    with open(trace_path, encoding="utf-8") as file:
        events = json.load(file)["traceEvents"]
    run = next(event for event in events if event["cat"] == "run")
    commands = [event for event in events if event["cat"] != "run"]
    slots = max((event["tid"] for event in commands), default=0) + 1

    figure, axes = plt.subplots(figsize=(10, 1.0 + 0.45 * (slots + 1)))
    rows = {slot: slots - slot for slot in range(slots)}  # slot 0 on top, below the run
    axes.barh(slots + 1, run["dur"] / 1000, left=run["ts"] / 1000, height=0.6, color="#bab0ac")
    axes.text(run["ts"] / 1000, slots + 1, " " + run["args"]["command"], va="center", fontsize=8)
    for event in commands:
        start, length = event["ts"] / 1000, event["dur"] / 1000
        colour = COLOURS[event["cat"]] if event["args"]["status"] == 0 else FAILED
        axes.barh(rows[event["tid"]], length, left=start, height=0.6, color=colour,
                  edgecolor="white", linewidth=0.5)
        # The file's own name, where its bar has room for it: about 140
        # characters fill the width.
        label = event["name"].rsplit("/", 1)[-1]
        if length > len(label) * run["dur"] / 1000 / 140:
            axes.text(start + length / 2, rows[event["tid"]], label, ha="center", va="center",
                      fontsize=7, color="white", clip_on=True)
    axes.set_yticks([slots + 1] + [rows[slot] for slot in range(slots)])
    axes.set_yticklabels(["run"] + ["slot %d" % slot for slot in range(slots)])
    axes.set_xlabel("milliseconds from the run's start")
    axes.set_xlim(0, run["dur"] / 1000 * 1.01)
    axes.set_title("velm: where the time went (%d commands)" % len(commands), fontsize=10)
    figure.tight_layout()
    figure.savefig(picture_path, dpi=110)


if __name__ == "__main__":
    main()
