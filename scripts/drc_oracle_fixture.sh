#!/bin/bash
# Writes the committed oracle fixtures of the design-rule engines' agreement test
# (tests/analyses/drc_engines_test.cpp): the test dumps each board's merged copper areas, and
# shapely (python3-shapely, GEOS) measures every pair of areas closer than the rule plus the
# test's slack. Run it once after a change of the boards or rules in that test, from the
# source tree with a built test tree: bash scripts/drc_oracle_fixture.sh [build folder].
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for pair in "gerbv_example_ekf2_l1_grb:drc_oracle_ekf2_l1.txt" \
            "tracespace_boards_arduino_uno_arduino_uno_cmp:drc_oracle_arduino_cmp.txt" \
            "kicad9_StickHub_gerber_StickHub_F_Cu_gtl:drc_oracle_stickhub_f_cu.txt"; do
    name=${pair%%:*}
    fixture=${pair#*:}
    QUILLON_DRC_ORACLE_DUMP="$work/areas.txt" "$build/tests/test_analyses" \
        --gtest_filter="Boards/DrcEnginesBoards.*/$name" > "$work/log.txt" || true
    test -s "$work/areas.txt" || { cat "$work/log.txt"; exit 1; }
    /usr/bin/python3 "$here/scripts/drc_oracle_pairs.py" < "$work/areas.txt" \
        > "$here/tests/analyses/data/$fixture"
    rm -f "$work/areas.txt"
    echo "$fixture: $(grep -vc '^#' "$here/tests/analyses/data/$fixture") pairs"
done
