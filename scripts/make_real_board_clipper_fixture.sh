#!/bin/sh
# Writes tests/polyops/data/real_board_clipper_areas.txt: Clipper's area (libpolyclipping, tile by
# tile) of the polarity stack of each shared board file that RealBoardOracles compares with the
# oracles, with the stack it was computed from (layer polarities, vertex words, the sum of its
# groups' areas), so that the test compares the merged area with it without running Clipper on
# the stack. The test computes and appends the lines when QUILLON_WRITE_CLIPPER_AREAS names a
# file. Run from a built tree when the import of a listed file changes (the test then says so).
#   scripts/make_real_board_clipper_fixture.sh [build folder]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
out=$here/../tests/polyops/data/real_board_clipper_areas.txt
lines=$(mktemp)
tmp=$(mktemp "$out.XXXXXX")
trap 'rm -f "$lines" "$tmp"' EXIT
LC_ALL=C.UTF-8 QUILLON_WRITE_CLIPPER_AREAS=$lines "$build/tests/test_polyops" \
    --gtest_filter='SharedBoards/RealBoardOracles.*' >/dev/null
{
    echo "# file stack-polarities(bottom first, 1 dark) vertex-words stack-area clipper-area"
    echo "# (square database units of 0.01 mil; Clipper 6, arcs densified to 0.05 unit)"
    LC_ALL=C sort "$lines"
} >"$tmp"
mv "$tmp" "$out"
trap - EXIT
rm -f "$lines"
