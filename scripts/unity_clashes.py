#!/usr/bin/env python3
"""Finds the test files that cannot share a compile unit with the others.

    python3 scripts/unity_clashes.py BUILD_DIR [--write] [--jobs N]

Builds the test units of BUILD_DIR (configured with QUILLON_UNITY_TESTS on) and keeps going
after errors; for each unit that fails, the files of that unit named in its errors and notes
(a name defined twice, an alias that hides a type) are printed. With --write they are added to
tests/unity_skip.txt (compiled alone from then on) and the run repeats until every unit compiles.
"""
import argparse
import os
import re
import subprocess
import sys

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
tests = os.path.join(root, "tests")
skip_file = os.path.join(tests, "unity_skip.txt")


def unit_members(build, unit_object):
    # tests/CMakeFiles/test_x.dir/unity/test_x_3.cpp.o -> build/tests/unity/test_x_3.cpp
    name = os.path.basename(unit_object)[: -len(".o")]
    path = os.path.join(build, "tests", "unity", name)
    if not os.path.exists(path):
        return []
    return re.findall(r'#include "(.*?)"', open(path).read())


def clashes(build, jobs):
    subprocess.run(["cmake", build], check=True, stdout=subprocess.DEVNULL)
    targets = subprocess.run(["ninja", "-C", build, "-t", "targets", "all"], check=True,
                             capture_output=True, text=True).stdout
    objects = sorted({line.split(":")[0] for line in targets.splitlines()
                      if "/unity/" in line and line.split(":")[0].endswith(".o")})
    run = subprocess.run(["ninja", "-C", build, "-k", "0", "-j", str(jobs)] + objects,
                         capture_output=True, text=True)
    found = {}
    blocks = re.split(r"^FAILED: ", run.stdout, flags=re.M)[1:]
    for block in blocks:
        first = block.splitlines()[0].split()[0]
        members = unit_members(build, first)
        named = []
        for m in members:
            pattern = re.escape(m) + r":\d+:\d+: (error|note)"
            if re.search(pattern, block):
                named.append(m)
        found[first] = named or members
    return found


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--write", action="store_true")
    ap.add_argument("--jobs", type=int, default=os.cpu_count())
    args = ap.parse_args()
    while True:
        found = clashes(args.build, args.jobs)
        files = sorted({f for names in found.values() for f in names})
        for unit, names in sorted(found.items()):
            print(f"{unit}: {' '.join(names)}")
        if not files or not args.write:
            return 1 if files else 0
        with open(skip_file, "a") as f:
            for name in files:
                f.write(name + "\n")
        print(f"{len(files)} files added to {skip_file}; again", flush=True)


if __name__ == "__main__":
    sys.exit(main())
