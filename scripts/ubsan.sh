#!/usr/bin/env bash
# Builds the given test executables (default: test_geometry) with UndefinedBehaviorSanitizer into
# build-ubsan/ and runs them; any undefined behaviour stops the run with an error.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
export CCACHE_BASEDIR="$root"
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(test_geometry)
cmake -S . -B build-ubsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCGAL_DO_NOT_WARN_ABOUT_CMAKE_BUILD_TYPE=TRUE \
    -DCMAKE_CXX_FLAGS="-O1 -fsanitize=undefined -fno-sanitize-recover=undefined" >/dev/null
cmake --build build-ubsan --target "${targets[@]}"
for t in "${targets[@]}"; do
    UBSAN_OPTIONS=print_stacktrace=1 "build-ubsan/tests/$t"
done
