#!/usr/bin/env python3
"""Checks the Mach-O files of the macOS build with LLVM's tools.

  check-macho.py library DYLIB --arch A --minos V --symbols LIST --objects DIR
  check-macho.py tool EXE --arch A --minos V

library: the install name is @executable_path/../libs/libkarvo2.dylib with
compatibility version 2.0.0 and current version 2.5.0; the minimum macOS is V;
the export trie, demangled, is the committed exported-symbol list (libstdc++'s
[abi:cxx11] tags and the std::__1 / std::__cxx11 namespaces folded away); every
undefined symbol is bound to one of the expected libraries and those are
exactly the libraries it loads; and no object file of the library defines a
visible symbol that the export list then has to hide.

tool: the minimum macOS is V; it loads libkarvo2 by its install name and
otherwise only the library's system libraries; every undefined symbol is bound
to one of them.

Prints one line per check; exits 1 with the differences on the first failure.
"""
import argparse
import os
import re
import subprocess
import sys

LLVM = os.environ.get("KA_MACOS_LLVM_BIN", "/usr/lib/llvm-14/bin")

INSTALL_NAME = "@executable_path/../libs/libkarvo2.dylib"
FRAMEWORKS = "/System/Library/Frameworks"
LIBRARY_LOADS = {
    FRAMEWORKS + "/AppKit.framework/Versions/C/AppKit",
    FRAMEWORKS + "/ApplicationServices.framework/Versions/A/ApplicationServices",
    FRAMEWORKS + "/CoreFoundation.framework/Versions/A/CoreFoundation",
    FRAMEWORKS + "/CoreGraphics.framework/Versions/A/CoreGraphics",
    FRAMEWORKS + "/CoreVideo.framework/Versions/A/CoreVideo",
    FRAMEWORKS + "/Foundation.framework/Versions/C/Foundation",
    FRAMEWORKS + "/IOKit.framework/Versions/A/IOKit",
    "/usr/lib/libSystem.B.dylib",
    "/usr/lib/libc++.1.dylib",
    "/usr/lib/libobjc.A.dylib",
}
# The tool asks the same frameworks itself (the capture command), and loads the library.
TOOL_LOADS = LIBRARY_LOADS | {INSTALL_NAME}


def run(*args):
    result = subprocess.run(args, capture_output=True, text=True)
    if result.returncode != 0:
        fail("%s failed:\n%s" % (" ".join(args), result.stderr.strip()))
    return result.stdout


def fail(message):
    print("FAILED: " + message, file=sys.stderr)
    sys.exit(1)


def ok(message):
    print("  ok: " + message)


def load_commands(path, arch):
    """The load commands as a list of {field: value} dictionaries."""
    text = run(LLVM + "/llvm-objdump", "--macho", "--private-headers", "--arch=" + arch, path)
    commands = []
    for line in text.splitlines():
        if line.startswith("Load command"):
            commands.append({})
            continue
        if not commands:
            continue
        line = line.strip()
        match = re.match(r"(cmd|name|current version|compatibility version|version|minos|sdk|platform)\s+(.*)$", line)
        if match:
            value = re.sub(r" \(offset \d+\)$", "", match.group(2))
            commands[-1][match.group(1)] = value
    return commands


def check_minos(commands, minos, what):
    found = [c.get("minos") or c.get("version") for c in commands
             if c.get("cmd") in ("LC_BUILD_VERSION", "LC_VERSION_MIN_MACOSX")]
    if found != [minos]:
        fail("%s: minimum macOS %s, expected %s" % (what, found, minos))
    ok("%s: minimum macOS %s" % (what, minos))


def check_loads(commands, expected, what):
    loads = {c["name"] for c in commands if c.get("cmd") == "LC_LOAD_DYLIB"}
    if loads != expected:
        fail("%s loads\n  %s\nexpected\n  %s\n(missing: %s; unexpected: %s)" % (
            what, "\n  ".join(sorted(loads)), "\n  ".join(sorted(expected)),
            sorted(expected - loads), sorted(loads - expected)))
    ok("%s: loads exactly the %d expected libraries" % (what, len(expected)))
    return loads


def check_undefined(path, arch, loads, what):
    """Every undefined symbol is bound to a library it loads (two-level namespace)."""
    leaves = {os.path.basename(name).split(".")[0] for name in loads}
    text = run(LLVM + "/llvm-nm", "-m", "--undefined-only", "--arch=" + arch, path)
    count = 0
    for line in text.splitlines():
        line = line.strip()
        if not line or line.endswith(":"):
            continue
        count += 1
        match = re.search(r"\(from ([^)]+)\)$", line)
        if not match or match.group(1) not in leaves:
            fail("%s: undefined symbol not bound to an expected library: %s" % (what, line))
    ok("%s: %d undefined symbols, each bound to a loaded library" % (what, count))


def demangle(names):
    """Mach-O names carry one more leading underscore than C and C++ names."""
    plain = [n[1:] if n.startswith("_") else n for n in names]
    return run_input([LLVM + "/llvm-cxxfilt"], "\n".join(plain) + "\n").splitlines()


def run_input(args, data):
    result = subprocess.run(args, input=data, capture_output=True, text=True)
    if result.returncode != 0:
        fail("%s failed:\n%s" % (" ".join(args), result.stderr.strip()))
    return result.stdout


def fold(name):
    """One spelling for both standard libraries."""
    name = name.replace("[abi:cxx11]", "")
    name = name.replace("std::__1::", "std::").replace("std::__cxx11::", "std::")
    return name.replace("std::basic_string<char, std::char_traits<char>, std::allocator<char> >",
                        "std::string")


def exports(path, arch):
    text = run(LLVM + "/llvm-objdump", "--macho", "--exports-trie", "--arch=" + arch, path)
    names = []
    for line in text.splitlines():
        match = re.match(r"0x[0-9A-Fa-f]+\s+(\S+)", line.strip())
        if match:
            names.append(match.group(1))
    return names


def check_library(args):
    what = "libkarvo2 (%s)" % args.arch
    commands = load_commands(args.file, args.arch)
    ids = [c for c in commands if c.get("cmd") == "LC_ID_DYLIB"]
    if len(ids) != 1:
        fail("%s: %d LC_ID_DYLIB commands" % (what, len(ids)))
    ident = ids[0]
    expected = {"name": INSTALL_NAME, "current version": "2.5.0", "compatibility version": "2.0.0"}
    for key, value in expected.items():
        if ident.get(key) != value:
            fail("%s: LC_ID_DYLIB %s is %r, expected %r" % (what, key, ident.get(key), value))
    ok("%s: LC_ID_DYLIB %s, compatibility 2.0.0, current 2.5.0" % (what, INSTALL_NAME))
    check_minos(commands, args.minos, what)
    loads = check_loads(commands, LIBRARY_LOADS, what)
    check_undefined(args.file, args.arch, loads, what)

    mangled = exports(args.file, args.arch)
    actual = sorted({fold(n) for n in demangle(mangled)})
    with open(args.symbols) as f:
        wanted = sorted({fold(line.rstrip("\n")) for line in f if line.strip()})
    if actual != wanted:
        missing = sorted(set(wanted) - set(actual))
        extra = sorted(set(actual) - set(wanted))
        fail("%s: the export trie differs from %s\n  listed, not exported:\n    %s\n"
             "  exported, not listed:\n    %s" % (
                 what, args.symbols, "\n    ".join(missing) or "-", "\n    ".join(extra) or "-"))
    ok("%s: the export trie is the %d symbols of %s" % (what, len(actual), os.path.basename(args.symbols)))

    # With a visibility preset missing, an object defines internal symbols as
    # visible and only the export list keeps them in; that must not happen.
    exported = set(mangled)
    objects = []
    for root, _, files in os.walk(args.objects):
        objects += [os.path.join(root, f) for f in files if f.endswith(".o")]
    if not objects:
        fail("%s: no object files under %s" % (what, args.objects))
    leaks = []
    for obj in sorted(objects):
        text = run(LLVM + "/llvm-nm", "-m", "--defined-only", "--extern-only", "--arch=" + args.arch, obj)
        for line in text.splitlines():
            match = re.search(r"\) (weak )?external (\S+)$", line)
            if not match:
                continue  # private external, automatically hidden, or a file header
            name = match.group(2)
            if name in exported:
                continue
            # The standard library's own typeinfo keeps default visibility by design.
            if match.group(1) and "NSt3__1" in name:
                continue
            leaks.append("%s: %s" % (os.path.relpath(obj, args.objects), name))
    if leaks:
        fail("%s: objects define visible symbols that are not exported:\n  %s" % (
            what, "\n  ".join(leaks)))
    ok("%s: %d objects define no visible symbol beyond the exports" % (what, len(objects)))


def check_tool(args):
    what = "karvo2 (%s)" % args.arch
    commands = load_commands(args.file, args.arch)
    check_minos(commands, args.minos, what)
    loads = check_loads(commands, TOOL_LOADS, what)
    check_undefined(args.file, args.arch, loads, what)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("kind", choices=["library", "tool"])
    parser.add_argument("file")
    parser.add_argument("--arch", required=True)
    parser.add_argument("--minos", required=True)
    parser.add_argument("--symbols")
    parser.add_argument("--objects")
    args = parser.parse_args()
    if args.kind == "library":
        check_library(args)
    else:
        check_tool(args)


if __name__ == "__main__":
    main()
