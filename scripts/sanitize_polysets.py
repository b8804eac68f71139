#!/usr/bin/env python3
"""The polygon-set and polygon-operation tests with AddressSanitizer and UBSan: scripts/
sanitize_folders.py with polysets/ and polyops/ instrumented.

    scripts/sanitize_polysets.py [BUILD_DIR [OUT_DIR]]      (defaults: build, build-asan)

SANITIZE_DIRS (the instrumented folders or files, blank-separated; default "polysets/ polyops/")
and SANITIZE_TESTS (default "test_polysets test_polyops") narrow the run on a loaded machine;
SANITIZE_RUN=N then runs the programs in N shards at a time (sanitize_folders.py --run), e.g.
all of polyops/ under the whole of test_polyops:

    SANITIZE_DIRS=polyops/ SANITIZE_TESTS=test_polyops SANITIZE_RUN=2 scripts/sanitize_polysets.py
"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(here)
args = [sys.executable, os.path.join(here, "sanitize_folders.py"),
        "--build", sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build"),
        "--out", sys.argv[2] if len(sys.argv) > 2 else os.path.join(root, "build-asan")]
args += os.environ.get("SANITIZE_DIRS", "polysets/ polyops/").split()
args += ["--tests"] + os.environ.get("SANITIZE_TESTS", "test_polysets test_polyops").split()
if os.environ.get("SANITIZE_RUN"):
    args += ["--run", os.environ["SANITIZE_RUN"]]
os.execv(sys.executable, args)
