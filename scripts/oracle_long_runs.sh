#!/usr/bin/env bash
# The long oracle runs that stay out of the default ctest: the random offset run (seeded groups
# with arcs and holes offset by random widths of both signs, against ClipperOffset and GEOS
# buffer) and the polygon-set run (random chains through regroup_chain, add_chain and subtract,
# against Clipper and GEOS), cut into shards that run side by side and can be resumed.
#
#   scripts/oracle_long_runs.sh offset  OUT_DIR FIRST_SEED SEEDS [RUNS_PER_SEED]
#   scripts/oracle_long_runs.sh polyset OUT_DIR FIRST_CASE CASES [CASES_PER_SHARD]
#
# The full offset run is 400 seeds of 250 groups from seed 90001 (100,000 cases):
#   scripts/oracle_long_runs.sh offset /tmp/offset-run 90001 400
# BUILD_DIR (default build) holds the test binaries, JOBS (default 1) shards run at a time.
# Each shard writes OUT_DIR/<kind>-<n>.log and, once finished, OUT_DIR/<kind>-<n>.done; a shard
# that is done is not run again, so an interrupted run goes on where it stopped. OUT_DIR/summary.txt
# lists the shards finished, the cases run and every failing case with its first message.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:?kind: offset or polyset}
out=${2:?output folder}
first=${3:?first seed or case}
count=${4:?number of seeds or cases}
per=${5:-}
build=${BUILD_DIR:-$root/build}
jobs=${JOBS:-1}
mkdir -p "$out"
chmod 700 "$out"

# A shard is done only when its test ran to the end (failures included); one whose binary could
# not start or that crashed stays to be run again, and the driver says so.
mark_done() {
    if grep -q '^\[==========\] .* ran\.' "$1"; then
        touch "$2"
    else
        echo "shard not finished, see $1" >&2
    fi
}

run_offset_shard() {
    local seed=$1 runs=$2
    local log="$out/offset-$seed.log"
    QUILLON_OFFSET_ORACLE_SEED=$seed QUILLON_OFFSET_ORACLE_RUNS=$runs QUILLON_OFFSET_ORACLE_ALL=1 \
        "$build/tests/test_polyops" --gtest_filter='PolygonOffsetOracle.*' >"$log" 2>&1 || true
    mark_done "$log" "$out/offset-$seed.done"
}

run_polyset_shard() {
    local from=$1 cases=$2
    local log="$out/polyset-$from.log"
    QUILLON_POLYSET_FIRST=$from QUILLON_POLYSET_CASES=$cases \
        "$build/tests/test_polysets" --gtest_filter='PolysetOracle.Unions*' >"$log" 2>&1 || true
    mark_done "$log" "$out/polyset-$from.done"
}

shards=()
case "$kind" in
offset)
    per=${per:-250}
    for ((s = first; s < first + count; ++s)); do shards+=("$s"); done
    ;;
polyset)
    per=${per:-4}
    for ((c = first; c < first + count; c += per)); do shards+=("$c"); done
    ;;
*)
    echo "unknown kind '$kind' (offset or polyset)" >&2
    exit 2
    ;;
esac

for shard in "${shards[@]}"; do
    [[ -e "$out/$kind-$shard.done" ]] && continue
    while (($(jobs -rp | wc -l) >= jobs)); do wait -n || true; done
    if [[ $kind == offset ]]; then
        run_offset_shard "$shard" "$per" &
    else
        n=$per
        ((shard + n > first + count)) && n=$((first + count - shard))
        run_polyset_shard "$shard" "$n" &
    fi
done
wait

# The summary: each failing case once, with its first message line.
{
    done_count=$(find "$out" -name "$kind-*.done" | wc -l)
    echo "$kind oracle run: $done_count of ${#shards[@]} shards finished ($per a shard)"
    if [[ $kind == offset ]]; then
        total=0
        for shard in "${shards[@]}"; do
            [[ -e "$out/offset-$shard.done" ]] && total=$((total + per))
        done
        echo "cases run: $total"
        for shard in "${shards[@]}"; do
            log="$out/offset-$shard.log"
            [[ -e "$out/offset-$shard.done" ]] || continue
            # Expectation messages name the case as "run N w W (oracle)".
            grep -o 'run [0-9]* w -\?[0-9]* ([A-Za-z]*).*' "$log" |
                awk -v seed="$shard" '!seen[$2]++ { print "seed " seed " " $0 }' || true
        done
    else
        grep -h '^polyset oracle:' "$out"/polyset-*.log || true
        grep -h '^case [0-9]*: ' "$out"/polyset-*.log | sort -u -t: -k1,1 || true
    fi
} >"$out/summary.txt"
cat "$out/summary.txt"
