#!/usr/bin/env python3
"""Checks a velm_trace.json as a trace viewer reads it.

Usage: trace_check.py TRACE COMPILES SLOTS

The file must load with Python's json module; every event must carry what
Perfetto and chrome://tracing need of a complete event (name, ph "X", ts,
dur, pid, tid); there must be COMPILES compile events, one link event and
one event of the whole run around them all; the commands' slots must be
0 to SLOTS - 1, and two commands of one slot must never overlap in time.
Prints each fault found and exits with 1 when there is one.
"""

import json
import sys


def faults(trace, compiles, slots):
    if set(trace) != {"traceEvents", "displayTimeUnit"}:
        yield "top-level keys: %s" % sorted(trace)
    if trace.get("displayTimeUnit") != "ms":
        yield "displayTimeUnit: %r" % trace.get("displayTimeUnit")
    events = trace.get("traceEvents", [])
    for event in events:
        if event.get("ph") != "X":
            yield "not a complete event: %r" % event
        for key, kind in (("name", str), ("ts", int), ("dur", int), ("pid", int), ("tid", int)):
            if not isinstance(event.get(key), kind) or isinstance(event.get(key), bool):
                yield "%s of %r is not a %s" % (key, event, kind.__name__)
        if event.get("pid") != 1:
            yield "pid of %r" % event
        if event.get("ts", -1) < 0 or event.get("dur", -1) < 0:
            yield "time before the run's start, or a negative duration: %r" % event
        if set(event.get("args", {})) != {"command", "status"}:
            yield "args of %r" % event
    by_category = {}
    for event in events:
        by_category.setdefault(event.get("cat"), []).append(event)
    if len(by_category.get("compile", [])) != compiles:
        yield "%d compile events" % len(by_category.get("compile", []))
    if len(by_category.get("link", [])) != 1:
        yield "%d link events" % len(by_category.get("link", []))
    if len(by_category.get("run", [])) != 1:
        yield "%d run events" % len(by_category.get("run", []))
        return
    run = by_category["run"][0]
    commands = by_category.get("compile", []) + by_category.get("link", [])
    for command in commands:
        if not 0 <= command["tid"] < slots:
            yield "slot of %r" % command
        if command["ts"] < run["ts"] or command["ts"] + command["dur"] > run["ts"] + run["dur"]:
            yield "outside the run: %r" % command
        if command["args"]["status"] != 0:
            yield "failed: %r" % command
    for slot in range(slots):
        spans = sorted((c["ts"], c["ts"] + c["dur"], c["name"]) for c in commands if c["tid"] == slot)
        for (_, end, name), (start, _, next_name) in zip(spans, spans[1:]):
            if start < end:
                yield "%s and %s overlap in slot %d" % (name, next_name, slot)
    link = by_category["link"][0]
    last_compile_end = max((c["ts"] + c["dur"] for c in by_category.get("compile", [])), default=0)
    if link["ts"] < last_compile_end:
        yield "the link began before the last compile ended"


def main():
    path, compiles, slots = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    with open(path, encoding="utf-8") as file:
        trace = json.load(file)
    found = list(faults(trace, compiles, slots))
    for fault in found:
        print(fault)
    sys.exit(1 if found else 0)


if __name__ == "__main__":
    main()
