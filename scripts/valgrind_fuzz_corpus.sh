#!/usr/bin/env bash
# Replays every committed corpus file once through the ordinary build's replay driver
# (fuzz_corpus_replay, gcc, no sanitizers) under valgrind's memcheck, one process a target so
# that state left by one input is seen by the next. It sees what the sanitizer replay cannot:
# the fuzz targets instrument only the reader's files, while valgrind watches every library and
# every core file (an overrun in geometry code, an uninitialised member of a system library).
# Minutes, not hours: out of CI.
#
#   scripts/valgrind_fuzz_corpus.sh [BUILD] [TARGET...]   (BUILD default build; every corpus)
#
# Exit status: 0 clean, 1 a report (the first ones printed), 2 the driver or valgrind missing.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
[ $# -gt 0 ] && shift
driver=$build/tests/fuzz_corpus_replay
command -v valgrind >/dev/null || { echo "valgrind not installed"; exit 2; }
[ -x "$driver" ] || { echo "$driver not built (cmake --build $build --target fuzz_corpus_replay)"; exit 2; }
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for d in "$root"/fuzz/corpus/*/; do targets+=("$(basename "$d")"); done
fi
status=0
for target in "${targets[@]}"; do
    log=$(mktemp)
    work=$(mktemp -d)
    if (cd "$work" && TMPDIR=$work valgrind --error-exitcode=9 --freelist-vol=1000000000 \
            --num-callers=30 "$driver" "$target" "$root/fuzz/corpus/$target" --seconds 900) \
            >"$log" 2>&1; then
        echo "$target: clean under valgrind"
    else
        echo "$target: REPORT (first lines follow)"
        grep -m1 -A24 -E "Invalid|uninitialised|Mismatched|overlap|definitely lost" "$log"
        status=1
    fi
    rm -rf "$log" "$work"
done
exit $status
