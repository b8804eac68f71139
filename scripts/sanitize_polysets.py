#!/usr/bin/env python3
"""Builds the polygon-set and polygon-operation tests with AddressSanitizer and UBSan.

A whole sanitizer build of the core takes hours on a shared machine, so only the code under test
is instrumented: the sources of polysets/ and polyops/ are compiled again with
-fsanitize=address,undefined (the same commands as the ordinary build, from its
compile_commands.json) into OUT, and linked with the ordinary build's test objects and its
objects of every other core folder (uninstrumented, which the sanitizers allow).

    scripts/sanitize_polysets.py [BUILD_DIR [OUT_DIR]]      (defaults: build, build-asan)

BUILD_DIR must hold a finished build of test_polysets and test_polyops. JOBS (default 2) files
compile at a time (at -O1). The result is OUT_DIR/test_polysets and OUT_DIR/test_polyops; run
them with ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1.
On a loaded machine a narrower run: SANITIZE_DIRS (the instrumented source folders or files,
blank-separated; default "polysets/ polyops/") and SANITIZE_TESTS (default
"test_polysets test_polyops").
"""
import json
import os
import shlex
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build"))
OUT = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "build-asan"))
JOBS = int(os.environ.get("JOBS", "2"))
FLAGS = ["-fsanitize=address,undefined", "-fno-omit-frame-pointer", "-fno-sanitize-recover=all",
         "-O1", "-g1"]
INSTRUMENTED = tuple(os.environ.get("SANITIZE_DIRS", "polysets/ polyops/").split())
TESTS = os.environ.get("SANITIZE_TESTS", "test_polysets test_polyops").split()


def relative(path):
    return os.path.relpath(os.path.abspath(path), ROOT)


def compile_one(entry):
    """Compiles one file with the sanitizers; returns its object path."""
    src = relative(os.path.join(entry["directory"], entry["file"]))
    obj = os.path.join(OUT, "obj", src + ".o")
    if os.path.exists(obj) and os.path.getmtime(obj) >= os.path.getmtime(os.path.join(ROOT, src)):
        return obj
    os.makedirs(os.path.dirname(obj), exist_ok=True)
    args = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    if args and args[0].endswith("ccache"):
        args = args[1:]
    out_at = args.index("-o")
    args[out_at + 1] = obj
    # No dependency file: the object is rebuilt when its own source is newer.
    cleaned = []
    skip = False
    for a in args:
        if skip:
            skip = False
            continue
        if a in ("-MD", "-MMD"):
            continue
        if a in ("-MF", "-MT", "-MQ"):
            skip = True
            continue
        cleaned.append(a)
    # After the build's own flags, so that -O1 wins.
    cleaned[-2:-2] = FLAGS
    subprocess.run(cleaned, cwd=entry["directory"], check=True)
    print("compiled", src, flush=True)
    return obj


def main():
    with open(os.path.join(BUILD, "compile_commands.json")) as f:
        entries = json.load(f)
    wanted = {}
    for e in entries:
        src = relative(os.path.join(e["directory"], e["file"]))
        if "/ui/" in src:
            continue
        if src.startswith(INSTRUMENTED):
            # A file compiled for several targets: the first command will do.
            wanted.setdefault(src, e)
    with ThreadPoolExecutor(JOBS) as pool:
        objects = dict(zip(wanted, pool.map(compile_one, wanted.values())))

    # Every other core object, uninstrumented, as one archive.
    core_dir = os.path.join(BUILD, "CMakeFiles", "quillon_core.dir")
    rest = []
    for dirpath, _, files in os.walk(core_dir):
        for name in files:
            if not name.endswith(".o"):
                continue
            path = os.path.join(dirpath, name)
            if not relative_to_core(path, core_dir).startswith(INSTRUMENTED):
                rest.append(path)
    archive = os.path.join(OUT, "libcore_rest.a")
    if os.path.exists(archive):
        os.remove(archive)
    subprocess.run(["ar", "qcs", archive] + sorted(rest), check=True)

    for target in TESTS:
        link = link_command(target)
        args = shlex.split(link)
        if args and args[0].endswith("ccache"):
            args = args[1:]
        code = [o for s, o in objects.items() if s.startswith(INSTRUMENTED)]
        core_at = next(i for i, a in enumerate(args) if a.endswith("libquillon_core.a"))
        args[core_at:core_at + 1] = code + [archive]
        out_at = args.index("-o")
        args[out_at + 1] = os.path.join(OUT, target)
        args[1:1] = FLAGS
        subprocess.run(args, cwd=BUILD, check=True)
        print("linked", os.path.join(OUT, target), flush=True)


def relative_to_core(path, core_dir):
    # Objects are named after the source path below the root: polysets/GRP_QT.cpp.o.
    return os.path.relpath(path, core_dir)


def link_command(target):
    out = subprocess.run(["ninja", "-C", BUILD, "-t", "commands", "tests/" + target],
                         capture_output=True, text=True, check=True).stdout.splitlines()
    for line in reversed(out):
        if "-o tests/" + target in line:
            # "cd BUILD && c++ ... -o tests/T ... && :": the linker's own command.
            return next(part.strip() for part in line.split("&&") if "-o tests/" + target in part)
    raise SystemExit("no link command for " + target)


if __name__ == "__main__":
    main()
