#!/usr/bin/env bash
# Replays every committed corpus file of the libFuzzer targets once, under the sanitizers the
# targets are built with (AddressSanitizer, UndefinedBehaviorSanitizer, LeakSanitizer): seconds,
# not a fuzzing run. Each folder fuzz/corpus/<target>/ holds the inputs of one target; the target
# is taken from build-fuzz/fuzz/<target> (the whole instrumented tree) or build-<target>/<target>
# (scripts/sanitize_folders.py ... --fuzz <target>), whichever exists; a corpus whose target is
# not built is named and counted as missing. A target that reports on any file fails the run.
#
#   scripts/replay_fuzz_corpus.sh [TARGET...]     (default: every corpus folder)
#
# Exit status: 0 every corpus replayed clean, 1 a report, 2 a target missing.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
corpus_root=$root/fuzz/corpus
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/scripts/lsan_suppressions.txt}

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    if [ ! -d "$corpus_root" ]; then
        echo "no corpus under $corpus_root: nothing to replay"
        exit 0
    fi
    for d in "$corpus_root"/*/; do
        [ -d "$d" ] && targets+=("$(basename "$d")")
    done
fi

status=0
for target in "${targets[@]}"; do
    files=("$corpus_root/$target"/*)
    [ -e "${files[0]}" ] || { echo "$target: empty corpus"; continue; }
    exe=""
    for candidate in "$root/build-fuzz/fuzz/$target" "$root/build-$target/$target"; do
        [ -x "$candidate" ] && { exe=$candidate; break; }
    done
    if [ -z "$exe" ]; then
        echo "$target: not built (scripts/sanitize_folders.py <reader sources> --fuzz $target)"
        [ $status -eq 0 ] && status=2
        continue
    fi
    # Given files, a libFuzzer target runs each once and stops at the first report.
    # From a scratch folder: what a target writes (crash files, unpacked archives) stays there.
    log=$(mktemp)
    work=$(mktemp -d)
    if (cd "$work" && "$exe" -rss_limit_mb=2048 -timeout=10 "${files[@]}") >"$log" 2>&1; then
        echo "$target: ${#files[@]} files replayed clean"
    else
        echo "$target: REPORT (log follows)"
        tail -40 "$log"
        status=1
    fi
    rm -rf "$log" "$work"
done
exit $status
