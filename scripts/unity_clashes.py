#!/usr/bin/env python3
"""Finds the files that cannot share a compile unit with the others.

    python3 scripts/unity_clashes.py BUILD_DIR [--write] [--jobs N]

Builds the compile units of BUILD_DIR (the core's and the tests', configured with QUILLON_UNITY
and QUILLON_UNITY_TESTS on) and keeps going after errors; for each unit that fails, or in which a
macro is defined again (which would change the files after it without an error), the files of
that unit named in its errors and notes (a name defined twice, an alias that hides a type) are
printed. With --write they are moved to the next round of units in the unit's skip list
(tests/unity_skip.txt for the tests, cmake/core_unity_skip.txt for the core: "path@N"), after the
last round (LAST_ROUND) compiled alone, and the run repeats until every unit compiles.
"""
import argparse
import os
import re
import subprocess
import sys

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
tests = os.path.join(root, "tests")
test_skip_file = os.path.join(tests, "unity_skip.txt")
core_skip_file = os.path.join(root, "cmake", "core_unity_skip.txt")
LAST_ROUND = 4


def rounds_of(skip_file):
    """{path: round or None (alone)} of the entries of a skip list."""
    rounds = {}
    for line in open(skip_file):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        path, _, rnd = line.partition("@")
        rounds[path] = int(rnd) if rnd else None
    return rounds


def move_on(skip_file, names):
    """Moves each named file one round on (round 1 when not listed), alone after LAST_ROUND."""
    rounds = rounds_of(skip_file)
    lines = open(skip_file).read().split("\n")
    for name in sorted(names):
        now = rounds.get(name, 1)
        if name in rounds and now is None:
            continue
        entry = f"{name}@{now + 1}" if now + 1 <= LAST_ROUND else name
        for i, line in enumerate(lines):
            if line.strip().partition("@")[0] == name:
                lines[i] = entry
                break
        else:
            lines.append(entry)
    text = "\n".join(lines)
    with open(skip_file, "w") as f:
        f.write(text if text.endswith("\n") else text + "\n")


def is_test_unit(unit_object):
    return unit_object.startswith("tests/")


def unit_members(build, unit_object):
    # tests/CMakeFiles/test_x.dir/unity/test_x_3.cpp.o -> build/tests/unity/test_x_3.cpp,
    # CMakeFiles/quillon_view.dir/unity/quillon_view_3.cpp.o -> build/unity/quillon_view_3.cpp
    name = os.path.basename(unit_object)[: -len(".o")]
    folder = os.path.join(build, "tests") if is_test_unit(unit_object) else build
    path = os.path.join(folder, "unity", name)
    if not os.path.exists(path):
        return []
    return re.findall(r'#include "(.*?)"', open(path).read())


def named_in(block, members):
    named = []
    for m in members:
        pattern = re.escape(m) + r":\d+:\d+: (error|note|warning: \"[^\"]*\" redefined)"
        if re.search(pattern, block):
            named.append(m)
    return named


def clashes(build, jobs):
    subprocess.run(["cmake", build], check=True, stdout=subprocess.DEVNULL)
    targets = subprocess.run(["ninja", "-C", build, "-t", "targets", "all"], check=True,
                             capture_output=True, text=True).stdout
    objects = sorted({line.split(":")[0] for line in targets.splitlines()
                      if "/unity/" in line and line.split(":")[0].endswith(".o")})
    run = subprocess.run(["ninja", "-C", build, "-k", "0", "-j", str(jobs)] + objects,
                         capture_output=True, text=True)
    found = {}
    # Ninja prints each step's output after its line "[n/m] Building CXX object <object>" (or
    # after "FAILED: <object>" for a failed step).
    blocks = re.split(r"^(?:FAILED: |\[\d+/\d+\] Building CXX object )", run.stdout,
                      flags=re.M)[1:]
    for block in blocks:
        first = block.splitlines()[0].split()[0]
        if "/unity/" not in first:
            continue
        failed = re.search(r": (fatal )?error: ", block) is not None
        if not failed and not re.search(r'warning: "[^"]*" redefined', block):
            continue
        members = unit_members(build, first)
        named = named_in(block, members) or (members if failed else [])
        # Of a clashing pair the first file (in the unit's order) stays where it is: moving the
        # others on is enough, and moving both would only take the clash along.
        if len(named) > 1:
            named = named[1:]
        if named:
            found[first] = named
    return found


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--write", action="store_true")
    ap.add_argument("--jobs", type=int, default=os.cpu_count())
    args = ap.parse_args()
    while True:
        found = clashes(args.build, args.jobs)
        files = {}
        for unit, names in sorted(found.items()):
            print(f"{unit}: {' '.join(names)}")
            skip_file = test_skip_file if is_test_unit(unit) else core_skip_file
            files.setdefault(skip_file, set()).update(names)
        if not files or not args.write:
            return 1 if files else 0
        for skip_file, names in files.items():
            move_on(skip_file, names)
            print(f"{len(names)} files moved on in {skip_file}", flush=True)
        print("again", flush=True)


if __name__ == "__main__":
    sys.exit(main())
