#!/usr/bin/env bash
# Reads the Gerber X2 files our X2 export writes of the test boards with
# @tracespace/parser (npm install -g @tracespace/parser@5.0.0-next.0) and writes one line per
# file into tests/export/data/x2_tracespace_parse.txt: "<board>/<file> <summary>" with the
# summary of scripts/tracespace_parse.cjs (whether the parse finished, the statements it could
# not place). The files come from the board test itself (QUILLON_X2_OUT). Run once by hand when
# the writers change; the tests read the committed file and never start node. (The parser's
# drill reading stops at the header's end, in KiCad's own drill files too: the XNC files are
# left out.)
# Usage: make_x2_tracespace_fixture.sh <build folder>
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
out="$root/tests/export/data/x2_tracespace_parse.txt"
command -v node >/dev/null || { echo "node is not installed" >&2; exit 1; }
export NODE_PATH=${NODE_PATH:-$(npm root -g)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
QUILLON_X2_OUT="$work" "$build/tests/test_export" \
    --gtest_filter='Boards/X2AttributesBoardTest.*' >/dev/null 2>&1 || true
: >"$work/list"
for f in "$work"/*/*.gbr; do
    echo "${f#"$work"/} $(node "$root/scripts/tracespace_parse.cjs" "$f")" >>"$work/list"
done
[ -s "$work/list" ] || { echo "the board test left no files" >&2; exit 1; }
sort "$work/list" >"$out"
echo "$out: $(wc -l <"$out") files, $(grep -vc '"unplaced":\[\],' "$out" || true) with unplaced statements"
