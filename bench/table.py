#!/usr/bin/env python3
"""Prints the benchmark table: each figure beside its floor from the same run.

table.py BENCH_JSON TOOL_JSON MACHINE [DUMP_READ_JSON]
BENCH_JSON is Google Benchmark's JSON output (with repetitions, medians are
used); TOOL_JSON is hyperfine's export of the whole-process runs (may be absent);
MACHINE says where it ran, e.g. "8 of 15 cores, pinned to CPUs 0-7";
DUMP_READ_JSON holds one line per fresh process that read the 60 MiB dump
(ka_bench --read-dump: every node kept; --read-dump-as-tool: as the tool reads
it). Their peak RSS is the process's whole high-water mark, the input text it
holds included, and its ratio is over the input's size.
"""
import json
import os
import sys

bench_json, tool_json, machine = sys.argv[1], sys.argv[2], sys.argv[3]
dump_read_json = sys.argv[4] if len(sys.argv) > 4 else ""

with open(bench_json) as f:
    bench = json.load(f)

# Median per benchmark, in nanoseconds per item ("per" = items per iteration).
UNIT = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
runs = {}
errors = {}
for b in bench["benchmarks"]:
    name = b.get("run_name", b["name"])
    if b.get("error_occurred"):
        errors[name] = b.get("error_message", "error")
        continue
    if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
        continue
    per = b.get("per", 1.0) or 1.0
    value = b["real_time"] * UNIT[b["time_unit"]] / per
    entry = {"ns": value, "calls": b.get("calls"), "displays": b.get("displays"),
             "bytes_per_second": b.get("bytes_per_second")}
    if b.get("run_type") == "aggregate" or name not in runs:
        runs[name] = entry


def fmt_time(ns):
    if ns is None:
        return "-"
    if ns >= 1e6:
        return "%.2f ms" % (ns / 1e6)
    if ns >= 1e3:
        return "%.2f us" % (ns / 1e3)
    return "%.1f ns" % ns


rows = []  # (figure, measured, floor, ratio, goal, verdict)


def pair(label, name, floor_name, goal):
    a, f = runs.get(name), runs.get(floor_name)
    if a is None or f is None:
        rows.append((label, "-", "-", "-", "<= %gx" % goal if goal else "-",
                     errors.get(name, errors.get(floor_name, "not run"))))
        return
    ratio = a["ns"] / f["ns"]
    verdict = "-" if goal is None else ("pass" if ratio <= goal else "MISS")
    rows.append((label, fmt_time(a["ns"]), fmt_time(f["ns"]), "%.2fx" % ratio,
                 "<= %gx" % goal if goal else "-", verdict))


corpus = bench.get("context", {}).get("edid_corpus", "?")
pair("EDID decode + release, per EDID", "edid_decode", "edid_decode.floor", 1.5)
# The goal: reading every extension function costs less than the base decode.
pair("EDID extension functions, per EDID (vs decode)", "edid_extensions", "edid_decode", 1)
# The same on a fresh record each time: the decode, the first calls' one walk, the release.
pair("EDID decode + first extension calls, per EDID (vs decode)", "edid_extensions.first", "edid_decode", None)
pair("LUT 256 -> 1024", "lut_256_to_1024", "lut_256_to_1024.floor", 2)
pair("LUT 1024 -> 256", "lut_1024_to_256", "lut_1024_to_256.floor", 2)
pair("monitor lookup, 128 screens", "lookup_monitor_128", "lookup_monitor_128.floor", 2)
pair("  via KaGetScreenForMonitor", "lookup_monitor_128.c_interface", "lookup_monitor_128.floor", 2)
pair("point lookup, 128 screens", "lookup_point_128", "lookup_point_128.floor", 2)
pair("  via KaGetScreenForPoint", "lookup_point_128.c_interface", "lookup_point_128.floor", 2)
pair("logf, no logging library (vs empty call)", "logf_no_library", "logf_no_library.floor", 2)
pair("logf, recording library (vs direct call)", "logf_recording_library", "logf_recording_library.floor", None)

# KaFindScreens: time per display against the same source's time per display
# with one display; growth above 2x at 128 displays is reported as a miss of
# linear growth.
sources = ["iokit", "iokit_registry", "apple_silicon", "coredisplay"]
find_rows = []
for source in sources:
    base = runs.get("find_screens.%s/1" % source)
    for n in (1, 8, 32, 128):
        r = runs.get("find_screens.%s/%d" % (source, n))
        if r is None:
            find_rows.append((source, n, "-", "-", "-", "-", "-", errors.get("find_screens.%s/%d" % (source, n), "not run")))
            continue
        growth = r["ns"] / base["ns"] if base else None
        eight = runs.get("find_screens.%s/8" % source)
        vs_eight = r["ns"] / eight["ns"] if eight else None
        calls = r["calls"]
        # The goal: per display at 128 within 1.3x of per display at 8.
        if n == 128:
            goal = "<= 1.3x of 8"
            verdict = "pass" if vs_eight is not None and vs_eight <= 1.3 else "MISS"
        else:
            goal = "-"
            verdict = "-" if n == 1 else ("linear" if growth is not None and growth <= 2 else "GROWS")
        find_rows.append((source, n, fmt_time(r["ns"] * n), fmt_time(r["ns"]),
                          "%.2fx" % growth if growth else "-",
                          "%.2fx" % vs_eight if vs_eight else "-",
                          "%d" % calls if calls is not None else "-",
                          "%.1f" % (calls / n) if calls is not None else "-", goal, verdict))
for n in (1, 8):
    r = runs.get("find_screens.iokit.logging/%d" % n)
    b = runs.get("find_screens.iokit/%d" % n)
    if r and b:
        find_rows.append(("iokit+logging", n, fmt_time(r["ns"] * n), fmt_time(r["ns"]),
                          "%.2fx" % (r["ns"] / b["ns"]), "-", "%d" % r["calls"], "%.1f" % (r["calls"] / n),
                          "-", "vs silent"))

tool_rows = []
if os.path.exists(tool_json):
    with open(tool_json) as f:
        results = json.load(f)["results"]
    by_name = {r["command"]: r for r in results}
    order = [r["command"] for r in results]

    def median(cmd):
        return by_name[cmd]["median"] if cmd in by_name else None

    floor = median("process floor (/bin/true per file)")
    peer = median("edid-decode, one process per file")
    # The goal: the build tree's tool and the installed one, one process per
    # file, no slower than edid-decode.
    goal_cmds = ("karvo2 edid, one process per file", "installed karvo2 edid, one process per file")
    for cmd in order:
        if cmd.startswith("karvo2 --world"):
            continue  # a dump row, below
        m = median(cmd)
        vs_peer = "%.2fx" % (m / peer) if peer else "-"
        vs_floor = "%.2fx" % (m / floor) if floor else "-"
        goal, verdict = "-", "-"
        if cmd in goal_cmds and peer:
            goal, verdict = "<= 1x", "pass" if m <= peer else "MISS"
        tool_rows.append((cmd, "%.3f s" % m, vs_peer, vs_floor, goal, verdict))


dump_rows = []
real = runs.get("find_screens.real_apple_silicon")
if real is not None:
    process = median("karvo2 --world AppleCLCD2-2.txt screens --json") if tool_rows else None
    if process:
        share = real["ns"] / (process * 1e9)
        dump_rows.append(("real Apple Silicon dump (%s displays): update share of screens --json"
                          % (int(real["displays"]) if real["displays"] else "?"),
                          fmt_time(real["ns"]), "%.2f ms process" % (process * 1e3), "%.1f %%" % (share * 100),
                          "< 15 %", "pass" if share < 0.15 else "MISS"))
    else:
        dump_rows.append(("real Apple Silicon dump: update", fmt_time(real["ns"]), "-", "-", "< 15 %",
                          "no process row"))
elif "find_screens.real_apple_silicon" in errors:
    dump_rows.append(("real Apple Silicon dump", "-", "-", "-", "< 15 %", errors["find_screens.real_apple_silicon"]))
small, large = runs.get("dump_screens.synthetic/1"), runs.get("dump_screens.synthetic/8")
if small and large:
    ratio = large["ns"] / small["ns"]
    dump_rows.append(("synthetic dump of real nodes, 8 MiB (%s displays) vs 1 MiB (%s)"
                      % (int(large["displays"] or 0), int(small["displays"] or 0)),
                      fmt_time(large["ns"]), fmt_time(small["ns"]), "%.2fx" % ratio, "<= 10x",
                      "pass" if ratio <= 10 else "MISS"))
reader, reader_floor = runs.get("ioreg_read.60mib"), runs.get("ioreg_read.60mib.floor")
floor_mbs = reader_floor["bytes_per_second"] / 1e6 if reader_floor and reader_floor["bytes_per_second"] else None
if reader and reader["bytes_per_second"]:
    mbs = reader["bytes_per_second"] / 1e6
    dump_rows.append(("ioreg text read, 60 MiB of non-display nodes (every node kept)", "%.0f MB/s" % mbs,
                      "%.0f MB/s floor" % floor_mbs if floor_mbs else "-",
                      "%.2fx of floor" % (mbs / floor_mbs) if floor_mbs else "-", ">= 150 MB/s",
                      "pass" if mbs >= 150 else "MISS"))
as_tool = runs.get("ioreg_read.60mib.as_tool")
if as_tool and as_tool["bytes_per_second"]:
    mbs = as_tool["bytes_per_second"] / 1e6
    dump_rows.append(("... read as --world and import read it (display services only)", "%.0f MB/s" % mbs,
                      "%.0f MB/s floor" % floor_mbs if floor_mbs else "-",
                      "%.2fx of floor" % (mbs / floor_mbs) if floor_mbs else "-", "-", "-"))
elif "ioreg_read.60mib.as_tool" in errors:
    dump_rows.append(("... read as --world and import read it", "-", "-", "-", "-",
                      errors["ioreg_read.60mib.as_tool"]))
# The peak RSS is the whole process's high-water mark, the input text it holds
# (read from the file before the reading starts) included, over the input's
# size; "before reading" is the high-water mark with the text already read.
if dump_read_json and os.path.exists(dump_read_json):
    with open(dump_read_json) as f:
        reads = [json.loads(line) for line in f if line.strip()]
    for reading, label, goal in (("every_node", "peak RSS reading it, every node kept", 4),
                                 ("as_tool", "... as --world and import read it", None)):
        # Lines without "reading" come from readers that kept every node.
        these = [r for r in reads if r.get("reading", "every_node") == reading]
        if not these:
            continue
        best = min(these, key=lambda r: r["peak_kb"])
        ratio = best["peak_kb"] * 1024.0 / best["bytes"]
        dump_rows.append(("%s (process peak incl. the input text / input; fresh process, best of %d)"
                          % (label, len(these)),
                          "%.0f MiB" % (best["peak_kb"] / 1024.0),
                          "%.0f MiB input, %.0f MiB before reading" % (best["bytes"] / 1048576.0, best["peak_kb_before"] / 1024.0),
                          "%.2fx input" % ratio, "<= %dx" % goal if goal else "-",
                          ("pass" if ratio <= goal else "MISS") if goal else "-"))

def print_table(headers, body):
    widths = [max(len(str(x)) for x in col) for col in zip(headers, *body)]
    line = "  ".join("%-*s" % (w, h) for w, h in zip(widths, headers))
    print(line)
    print("  ".join("-" * w for w in widths))
    for row in body:
        print("  ".join("%-*s" % (w, str(c)) for w, c in zip(widths, row)))


print("libkarvo2 benchmarks: %s; EDIDs: %s; medians of %s repetitions"
      % (machine, corpus, bench.get("context", {}).get("ka_repetitions", "the")))
print()
print_table(("figure", "measured", "floor", "ratio", "goal", "verdict"), rows)
print()
print("KaFindScreens (growth = time per display / time per display with 1 display; calls from macsim's journal)")
print_table(("source", "displays", "per update", "per display", "growth", "vs 8", "calls", "calls/display",
             "goal", "verdict"), find_rows)
if dump_rows:
    print()
    print("Dumps (the update share against the whole `screens --json` process; the reader against a floor that only finds the lines)")
    print_table(("figure", "measured", "beside", "ratio", "goal", "verdict"), dump_rows)
if tool_rows:
    print()
    print("karvo2 edid against edid-decode, whole processes over the same EDIDs (hyperfine medians)")
    print_table(("command", "median", "vs edid-decode", "vs process floor", "goal", "verdict"),
                tool_rows)
