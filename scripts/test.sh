#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
# QUILLON_TSAN adds the job queue's test built with ThreadSanitizer, which ctest runs with the rest;
# the benchmarks are built (not run) so that they keep compiling.
bash "$root/scripts/build.sh" -DQUILLON_BUILD_TESTS=ON -DQUILLON_TSAN=ON -DQUILLON_BUILD_BENCH=ON
cd "$root/build"
export QT_QPA_PLATFORM=offscreen
ctest --output-on-failure -j "${JOBS:-$(nproc)}" --timeout 600
