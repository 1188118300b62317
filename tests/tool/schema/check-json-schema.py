#!/usr/bin/env python3
"""check-json-schema.py TOOL SCHEMA SOURCE_DIR [SHARED_DIR]: every document karvo2
prints with --json, for every command over the demo Mac, every example world,
every shared dump and every EDID file, and every line of watch --json over the
demo Mac's script and a test script, is valid against docs/karvo2.schema.json;
a command that fails prints nothing on standard output and one line per error
on standard error. One process validates every document. Exit 77: no jsonschema."""
import concurrent.futures
import glob
import json
import os
import subprocess
import sys

try:
    import jsonschema
except ImportError:
    print("python3-jsonschema is not installed: skipped", file=sys.stderr)
    sys.exit(77)

tool, schema_path, src = sys.argv[1:4]
shared = sys.argv[4] if len(sys.argv) > 4 and sys.argv[4] else ""

with open(schema_path, encoding="utf-8") as f:
    schema = json.load(f)
jsonschema.Draft202012Validator.check_schema(schema)
validators = {}


def validator(definition):
    if definition not in validators:
        sub = dict(schema)
        sub.pop("anyOf", None)
        sub["$ref"] = "#/$defs/" + definition
        validators[definition] = jsonschema.Draft202012Validator(sub)
    return validators[definition]


def run(args):
    p = subprocess.run([tool] + args, stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
    return p.returncode, p.stdout.decode("utf-8", "replace"), p.stderr.decode("utf-8", "replace")


def files_under(*dirs):
    out = []
    for d in dirs:
        if os.path.isdir(d):
            for root, _, names in os.walk(d):
                out += [os.path.join(root, n) for n in sorted(names)]
    return sorted(out)


worlds = [[]] + [["--world", w] for w in sorted(glob.glob(os.path.join(src, "macsim/worlds/*.plist")))]
dumps = []
edid_files = files_under(os.path.join(src, "fuzz/starting-corpus/edid"),
                         os.path.join(src, "fuzz/starting-corpus/hextext"))
if shared:
    dump_root = os.path.join(shared, "macos-dumps")
    dumps = [f for f in files_under(dump_root)
             if "/edid-binaries/" not in f and not f.endswith((".md", ".tsv"))]
    worlds += [["--world", d] for d in dumps]
    edid_files += files_under(os.path.join(shared, "edid/real"),
                              os.path.join(dump_root, "edid-binaries"))
examples = os.path.join(src, "examples/karvo2")
if os.path.isdir(examples):
    worlds += [["--world", w] for w in files_under(examples) if not w.endswith((".bin", ".hex", ".csv"))]
    edid_files += [f for f in files_under(examples) if f.endswith((".bin", ".hex"))]

failures = []
checked = 0


def check(label, definition, status, out, err, may_fail=True):
    """One run: exit 0 or 1 with a valid document, or 2 with nothing on stdout."""
    global checked
    for line in err.splitlines():
        if not line.startswith("karvo2: "):
            failures.append(f"{label}: stderr line without 'karvo2: ': {line[:120]}")
    # A dump read only in part still answers what it holds, with exit 2 and its
    # warning; any other failure leaves standard output empty.
    if status == 2 and not err:
        failures.append(f"{label}: exit 2 with nothing on stderr")
    if status == 2 and definition != "edidDocument" and not out:
        # Besides the world's notes and warnings, the error is one line.
        errors = [l for l in err.splitlines()
                  if not l.startswith(("karvo2: note: ", "karvo2: warning: "))]
        if len(errors) != 1:
            failures.append(f"{label}: exit 2 with {len(errors)} error lines on stderr")
        if not may_fail:
            failures.append(f"{label}: exit 2: {err.strip()[:200]}")
        return None
    if status not in (0, 1, 2):
        failures.append(f"{label}: exit {status}: {err.strip()[:200]}")
        return None
    try:
        doc = json.loads(out)
    except ValueError as e:
        failures.append(f"{label}: not one JSON document ({e}): {out[:120]}")
        return None
    errors = sorted(validator(definition).iter_errors(doc), key=lambda e: list(e.absolute_path))
    for e in errors[:3]:
        failures.append(f"{label}: {'/'.join(str(p) for p in e.absolute_path)}: {e.message[:300]}")
    checked += 1
    return doc


def world_runs(world):
    """Every command with --json over one world; the index commands for each screen."""
    name = world[1] if world else "demo"
    status, out, err = run(world + ["screens", "--json"])
    doc = check(f"screens {name}", "screensDocument", status, out, err)
    results = []
    if doc is None:
        return results
    commands = [["find", "--point", "0,0", "--json"],
                ["find", "--point", "-100000,-100000", "--json"],
                ["find", "--serial", "no such serial", "--product", "none", "--json"]]
    for s in doc["screens"]:
        m = s.get("monitor")
        if m and m.get("serialNumber") is not None:
            commands.append(["find", "--serial", m["serialNumber"], "--product", m["productName"] or "",
                             "--json"])
    for i in range(len(doc["screens"])):
        commands += [["profile", str(i), "--json"], ["gamma", str(i), "--json"],
                     ["gamut", str(i), "--json"], ["modes", str(i), "--json"]]
    for c in commands:
        results.append((f"{' '.join(c)} {name}", c[0] + "Document", run(world + c)))
    return results


with concurrent.futures.ThreadPoolExecutor(max_workers=3) as pool:
    for results in pool.map(world_runs, worlds):
        for label, definition, (status, out, err) in results:
            check(label, definition, status, out, err)
    edid_runs = [("edid over every EDID file", edid_files)] + [(f"edid {d}", [d]) for d in dumps]
    for (label, files), result in zip(edid_runs, pool.map(lambda r: run(["edid", "--json"] + r[1]), edid_runs)):
        if files:
            check(label, "edidDocument", *result)

# watch prints one document per line.
watch_script = os.path.join(src, "tests/tool/cli/watch/plug-unplug-mirror.plist")
for world, extra in (([], []), (["--world", watch_script], []), (["--world", watch_script], ["--poll", "0"])):
    label = "watch " + " ".join(world + extra)
    status, out, err = run(world + ["watch", "--json"] + extra)
    if status != 0 or not out:
        failures.append(f"{label}: exit {status}, {len(out)} bytes: {err.strip()[:200]}")
    for line in out.splitlines():
        check(label, "watchDocument", status, line, err)

print(f"{checked} documents valid over {len(worlds)} worlds and {len(edid_files)} EDID files")
for f in failures[:60]:
    print(f, file=sys.stderr)
if failures:
    print(f"{len(failures)} failures", file=sys.stderr)
    sys.exit(1)
