#!/usr/bin/env python3
"""check-readme-tour.py TOOL SOURCE_DIR [SHARED_DIR]: runs every `$ karvo2 ...`
command of the README's text blocks, in order, in a scratch folder holding
examples/karvo2/, and compares what it prints with the lines the README shows
under it. A line "..." stands for any lines; "  # ..." at the end of a line is
the README's comment. Lines beginning "karvo2: " are standard error, compared
when the README shows any for the command; the rest is standard output. A
command shown without output must succeed. Commands that use ../shared (or a
dump taken from it) are skipped when it is absent."""
import os
import re
import shutil
import subprocess
import sys
import tempfile

tool, src = sys.argv[1:3]
shared = sys.argv[3] if len(sys.argv) > 3 and sys.argv[3] else ""
if shared and not os.path.isdir(shared):
    shared = ""
# Files of the shared dumps the README names by their bare name.
SHARED_FILES = {
    "glpi-agent-resources-AppleCLCD2.txt":
        "macos-dumps/applesilicon-ioreg/glpi-agent-resources-AppleCLCD2.txt",
}
COMMENT = re.compile(r"\s{2,}#(\s.*)?$")


def tour(readme):
    """(line number, command, expected lines) for each `$ ` line of a text block."""
    out, block, current = [], False, None
    for number, line in enumerate(readme.splitlines(), 1):
        if line.startswith("```"):
            block = line.strip() == "```text" and not block
            current = None
            continue
        if not block:
            continue
        if line.startswith("$ "):
            current = (number, COMMENT.sub("", line[2:]).strip(), [])
            out.append(current)
        elif current is not None and not re.match(r"^\s+#(\s|$)", line):
            # An indented "# ..." line only goes on the comment above it.
            current[2].append(COMMENT.sub("", line).rstrip())
    for t in out:
        while t[2] and not t[2][-1]:
            t[2].pop()
    return [t for t in out if "karvo2" in t[1]]


def matches(want, got):
    """Whether the lines `got` are `want`, where "..." stands for any lines."""
    memo = {}

    def m(i, j):
        if (i, j) in memo:
            return memo[(i, j)]
        if i == len(want):
            r = j == len(got)
        elif want[i] == "...":
            r = any(m(i + 1, k) for k in range(j, len(got) + 1))
        else:
            r = j < len(got) and want[i] == got[j].rstrip() and m(i + 1, j + 1)
        memo[(i, j)] = r
        return r

    return m(0, 0)


with open(os.path.join(src, "README.md"), encoding="utf-8") as f:
    commands = tour(f.read())
work = tempfile.mkdtemp()
try:
    examples = os.path.join(src, "examples/karvo2")
    for name in os.listdir(examples):
        shutil.copy(os.path.join(examples, name), work)
    for name, path in SHARED_FILES.items():
        if shared and os.path.exists(os.path.join(shared, path)):
            shutil.copy(os.path.join(shared, path), work)
    bindir = os.path.join(work, ".bin")
    os.mkdir(bindir)
    os.symlink(os.path.abspath(tool), os.path.join(bindir, "karvo2"))
    env = dict(os.environ, PATH=bindir + os.pathsep + os.environ.get("PATH", ""))
    env.pop("COLUMNS", None)
    failures, ran, skipped = [], 0, 0
    for number, command, expected in commands:
        needs_shared = "../shared/" in command or any(n in command for n in SHARED_FILES) \
            or "customer.plist" in command
        if needs_shared and not shared:
            skipped += 1
            continue
        line = command.replace("../shared/", shared.rstrip("/") + "/") if shared else command
        p = subprocess.run(["bash", "-c", line], cwd=work, env=env, stdin=subprocess.DEVNULL,
                           capture_output=True, timeout=120)
        ran += 1
        out = p.stdout.decode("utf-8", "replace").splitlines()
        err = p.stderr.decode("utf-8", "replace").splitlines()
        want_err = [l for l in expected if l.startswith("karvo2: ")]
        want_out = [l for l in expected if not l.startswith("karvo2: ")]
        errors = [l for l in want_err if not l.startswith(("karvo2: note: ", "karvo2: warning: "))]
        label = f"README.md:{number}: $ {command}"
        if p.returncode != (2 if errors else 0):
            failures.append(f"{label}\n  exit {p.returncode}: {' / '.join(err)[:300]}")
            continue
        if want_out and not matches(want_out, out):
            failures.append(f"{label}\n  the README shows:\n    " + "\n    ".join(want_out) +
                            "\n  it prints:\n    " + "\n    ".join(out[:60]))
        if want_err and not matches(want_err, err):
            failures.append(f"{label}\n  the README shows on stderr:\n    " + "\n    ".join(want_err) +
                            "\n  it prints:\n    " + "\n    ".join(err[:30]))
finally:
    shutil.rmtree(work, ignore_errors=True)

print(f"{ran} README commands run, {skipped} skipped (no KA_SHARED_DIR)")
for f in failures:
    print(f, file=sys.stderr)
sys.exit(1 if failures else 0)
