#!/usr/bin/env bash
# Installs what is missing (the program's packages and the test tools), builds, and runs every
# test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh" --test
# QUILLON_TSAN adds the job queue's test built with ThreadSanitizer, which ctest runs with the rest;
# the benchmarks are built (not run) so that they keep compiling.
bash "$root/scripts/build.sh" -DQUILLON_BUILD_TESTS=ON -DQUILLON_TSAN=ON -DQUILLON_BUILD_BENCH=ON
cd "$root/build"
# ctest starts the tests that took longest in earlier runs first, so that a long one does not
# run alone at the end. A build folder without timings of its own (a fresh clone, CI) starts
# from the committed ones: the tests that took a second or more (scripts/test_costs.sh writes
# them from a finished run).
bash "$root/scripts/test_costs.sh" --seed "$root/build"
export QT_QPA_PLATFORM=offscreen
ctest --output-on-failure -j "${JOBS:-$(nproc)}" --timeout 600
