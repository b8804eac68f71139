#!/usr/bin/env python3
"""Builds test programs or a libFuzzer target with only the code under test instrumented.

A whole sanitizer build of the core takes hours on a shared machine, so only the named source
folders (or single files) are compiled again with -fsanitize=address,undefined, with the same
commands as the ordinary build (its compile_commands.json), into OUT; they are linked with the
ordinary build's test objects and its objects of every other core file (uninstrumented, which
the sanitizers allow).

    scripts/sanitize_folders.py [--build BUILD] [--out OUT] [--jobs N]
                                SOURCES... (--tests TEST... | --fuzz TARGET)

SOURCES are folders ("fabrication/") or files ("view/ScanConversion.cpp") below the root; ui/
folders are never taken. BUILD (default build) must hold a finished ordinary build of the tests
named, configured with -DQUILLON_UNITY=OFF (the core's files compiled one by one: the files
of a unit cannot be instrumented apart from the others). JOBS files compile at a time (default
2, at -O1).

--tests: the test programs (test_fabrication, ...) are linked into OUT (default build-asan).
    Run them with ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    LSAN_OPTIONS=suppressions=scripts/lsan_suppressions.txt (a path from where they run).
    --run N then runs each of them in N shards at a time (gtest's sharding), at the lowest
    priority, from BUILD/tests as ctest runs them, with those options (and --filter's gtest
    filter); each shard's output goes to OUT/TEST.shardK.log and the summary line of each
    shard is printed. The exit status is 1 when a shard failed or reported.
--fuzz: the libFuzzer target of fuzz/CMakeLists.txt (fuzz_dxf_import, ...) is linked into OUT
    (default build-<target>): SOURCES and the target's own file are compiled by clang with
    the fuzzer's coverage as well, the rest of the core comes from the ordinary (gcc) build. The
    target's source folder need not be named; name the reader's folders.
"""
import argparse
import json
import os
import re
import shlex
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SANITIZERS = ["-fsanitize=address,undefined", "-fno-omit-frame-pointer",
              "-fno-sanitize-recover=all", "-O1", "-g1"]
# The oracle libraries' own leaks that the leak check passes over (the file says which and why).
LSAN_SUPPRESSIONS = os.path.join(ROOT, "scripts", "lsan_suppressions.txt")
# Clang takes the gcc build's commands but not these of its options.
GCC_ONLY = re.compile(r"^-(fconcepts-diagnostics-depth=.*|fno-semantic-interposition|"
                      r"Wno-(maybe-uninitialized|class-memaccess|stringop-.*|dangling-pointer.*|"
                      r"use-after-free.*|array-bounds.*|restrict|free-nonheap-object))$")


# The core's libraries, one per folder (quillon_<folder>, lowest layer first).
sys.path.insert(0, os.path.join(ROOT, "scripts"))
from check_link_layering import core_layers  # noqa: E402

CORE_FOLDERS = core_layers()
CORE_OBJECT_DIR = re.compile(r"CMakeFiles/quillon_(%s)\.dir/" % "|".join(CORE_FOLDERS))
CORE_ARCHIVE = re.compile(r"(^|/)libquillon_(%s)\.a$" % "|".join(CORE_FOLDERS))


def relative(path):
    return os.path.relpath(os.path.abspath(path), ROOT)


def strip_launcher(args):
    return args[1:] if args and args[0].endswith("ccache") else args


def compile_one(entry, source, out, flags, compiler=None):
    """Compiles SOURCE with ENTRY's command (another file's, for a fuzz target) plus FLAGS into
    OUT/obj; an object newer than its source is kept. Returns the object's path."""
    obj = os.path.join(out, "obj", source + ".o")
    if up_to_date(obj, os.path.join(ROOT, source), entry["directory"]):
        return obj
    os.makedirs(os.path.dirname(obj), exist_ok=True)
    args = strip_launcher(shlex.split(entry["command"]) if "command" in entry
                          else list(entry["arguments"]))
    args[args.index("-o") + 1] = obj
    args[args.index("-c") + 1] = os.path.join(ROOT, source)
    # Our own dependency file (the build's is not ours to write): the object is rebuilt when
    # its source or any header it includes is newer.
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
        if compiler and GCC_ONLY.match(a):
            continue
        cleaned.append(a)
    if compiler:
        cleaned[0] = compiler
    # After the build's own flags, so that -O1 wins.
    at = cleaned.index("-o")
    cleaned[at:at] = flags + ["-MMD", "-MF", obj + ".d"]
    subprocess.run(cleaned, cwd=entry["directory"], check=True)
    print("compiled", source, flush=True)
    return obj


def up_to_date(obj, source, directory):
    """True when OBJ is newer than SOURCE and than every file its dependency file names (an
    object compiled without one, by an earlier version of this script, is made again)."""
    if not os.path.exists(obj) or not os.path.exists(obj + ".d"):
        return False
    made = os.path.getmtime(obj)
    with open(obj + ".d") as f:
        deps = f.read().replace("\\\n", " ").split(":", 1)[-1].split()
    deps = [os.path.join(directory, d) for d in deps]
    return all(os.path.exists(d) and os.path.getmtime(d) <= made for d in deps + [source])


def core_rest_archive(build, out, instrumented):
    """Every core object not compiled again, uninstrumented, as one archive."""
    rest = []
    for folder in CORE_FOLDERS:
        core_dir = os.path.join(build, "CMakeFiles", "quillon_%s.dir" % folder)
        for dirpath, _, files in os.walk(core_dir):
            for name in files:
                path = os.path.join(dirpath, name)
                # Objects are named after the source path below the root: polysets/GRP_QT.cpp.o.
                if name.endswith(".o") and \
                        not os.path.relpath(path, core_dir).startswith(instrumented):
                    rest.append(path)
    archive = os.path.join(out, "libcore_rest.a")
    if os.path.exists(archive):
        os.remove(archive)
    subprocess.run(["ar", "qcs", archive] + sorted(rest), check=True)
    return archive


def link_command(build, target):
    lines = subprocess.run(["ninja", "-C", build, "-t", "commands", "tests/" + target],
                           capture_output=True, text=True, check=True).stdout.splitlines()
    for line in reversed(lines):
        if "-o tests/" + target in line:
            # "cd BUILD && c++ ... -o tests/T ... && :": the linker's own command.
            part = next(p.strip() for p in line.split("&&") if "-o tests/" + target in p)
            return strip_launcher(shlex.split(part))
    raise SystemExit("no link command for " + target)


def fuzz_source(target):
    """The source file of TARGET in fuzz/CMakeLists.txt's list of target and source pairs, and
    the definitions the file gives that target alone."""
    with open(os.path.join(ROOT, "fuzz", "CMakeLists.txt")) as f:
        text = f.read()
    m = re.search(r"^\s*" + re.escape(target) + r"\s+(\S+\.cpp)\s*\)?\s*$", text, re.M)
    if not m:
        raise SystemExit("no fuzz target " + target + " in fuzz/CMakeLists.txt")
    defs = re.findall(r"target_compile_definitions\(\s*" + re.escape(target) +
                      r"\s+PRIVATE\s+([^)]*)\)", text)
    return "fuzz/" + m.group(1), ["-D" + d for d in " ".join(defs).split()]


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("sources", nargs="+", help="folders (ending in /) or files below the root")
    p.add_argument("--build", default=os.path.join(ROOT, "build"))
    p.add_argument("--out")
    p.add_argument("--jobs", type=int, default=int(os.environ.get("JOBS", "2")))
    kind = p.add_mutually_exclusive_group(required=True)
    kind.add_argument("--tests", nargs="+")
    kind.add_argument("--fuzz")
    p.add_argument("--run", type=int, default=0, metavar="N",
                   help="run the linked test programs in N shards at a time")
    p.add_argument("--filter", default="", help="gtest filter for --run")
    a = p.parse_args()
    build = os.path.abspath(a.build)
    out = os.path.abspath(a.out or os.path.join(
        ROOT, "build-asan" if a.tests else "build-" + a.fuzz))
    instrumented = tuple(a.sources)
    fuzz = a.fuzz is not None
    flags = SANITIZERS + (["-fsanitize=fuzzer-no-link"] if fuzz else [])
    compiler = "clang++" if fuzz else None

    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)
    if any(re.search(CORE_OBJECT_DIR.pattern + "unity/",
                     e.get("command") or " ".join(e.get("arguments", []))) for e in entries):
        sys.exit(f"{build} compiles the core in units: configure it with -DQUILLON_UNITY=OFF "
                 "and build it again")
    wanted = {}
    for e in entries:
        src = relative(os.path.join(e["directory"], e["file"]))
        # Core files only: a folder may hold a program's own file too (automation/client/).
        command = e.get("command") or " ".join(e.get("arguments", []))
        if "/ui/" in src or not CORE_OBJECT_DIR.search(command):
            continue
        if src.startswith(instrumented):
            # A file compiled for several targets: the first command will do.
            wanted.setdefault(src, e)
    if not wanted:
        raise SystemExit("no core source below " + " ".join(instrumented))
    jobs = [(e, s) for s, e in wanted.items()]
    if fuzz:
        # The target compiles as any core file does, with the root on the include path.
        source, defs = fuzz_source(a.fuzz)
        jobs.append((next(iter(wanted.values())), source, defs))
    with ThreadPoolExecutor(a.jobs) as pool:
        objects = list(pool.map(
            lambda j: compile_one(j[0], j[1], out, flags + (j[2] if len(j) > 2 else []), compiler),
            jobs))
    archive = core_rest_archive(build, out, instrumented)

    if fuzz:
        # The libraries the core needs, as any test program links them (its own objects and
        # the test framework left out).
        args = link_command(build, "test_foundation")
        core_at = next(i for i, x in enumerate(args) if CORE_ARCHIVE.search(x))
        libs = [x for x in args[:core_at] if x.startswith("-Wl,-rpath")] + \
            [x for x in args[core_at + 1:]
             if not CORE_ARCHIVE.search(x) and
             not re.search(r"lib(gtest|gmock)(_main)?\.a$|-lgtest|-lgmock", x)]
        exe = os.path.join(out, a.fuzz)
        cmd = ["clang++"] + flags[:-1] + ["-fsanitize=fuzzer,address,undefined"] + objects + \
            [archive] + libs + ["-o", exe]
        subprocess.run(cmd, cwd=build, check=True)
        print("linked", exe, flush=True)
        return

    for target in a.tests:
        args = link_command(build, target)
        # The core's libraries give way to the objects compiled again and the archive of the
        # others, at the place of the first of them.
        core_at = next(i for i, x in enumerate(args) if CORE_ARCHIVE.search(x))
        args = args[:core_at] + objects + [archive] + \
            [x for x in args[core_at:] if not CORE_ARCHIVE.search(x)]
        args[args.index("-o") + 1] = os.path.join(out, target)
        args[1:1] = flags
        subprocess.run(args, cwd=build, check=True)
        print("linked", os.path.join(out, target), flush=True)
    if a.run > 0:
        sys.exit(0 if all(run_shards(build, out, t, a.run, a.filter) for t in a.tests) else 1)


def run_shards(build, out, target, shards, gtest_filter):
    """Runs OUT/TARGET in SHARDS processes at once under the sanitizers; true when all passed."""
    env = dict(os.environ, LC_ALL="C.UTF-8", QT_QPA_PLATFORM="offscreen",
               ASAN_OPTIONS="detect_leaks=1:halt_on_error=1",
               LSAN_OPTIONS="suppressions=" + LSAN_SUPPRESSIONS,
               UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1")
    if gtest_filter:
        env["GTEST_FILTER"] = gtest_filter
    runs = []
    for k in range(shards):
        log = os.path.join(out, "%s.shard%d.log" % (target, k))
        shard_env = dict(env, GTEST_TOTAL_SHARDS=str(shards), GTEST_SHARD_INDEX=str(k))
        with open(log, "w") as f:
            runs.append((log, subprocess.Popen(["nice", "-n", "15", os.path.join(out, target)],
                                               cwd=os.path.join(build, "tests"), env=shard_env,
                                               stdout=f, stderr=subprocess.STDOUT)))
    ok = True
    for log, run in runs:
        code = run.wait()
        with open(log, errors="replace") as f:
            lines = f.read().splitlines()
        summary = [x for x in lines if x.startswith(("[  PASSED  ]", "[  FAILED  ]", "==", "SUMMARY"))]
        print(log, "exit", code, *summary[-6:], sep="\n    ", flush=True)
        ok = ok and code == 0
    return ok


if __name__ == "__main__":
    main()
