#!/bin/sh
# Writes the fixture of the core board's layer counts and extents as the @tracespace/parser npm
# package reads its Gerber files (scripts/layer_counts.cjs):
#   tests/automation/data/core_layer_counts.txt
# Run once, with node and @tracespace/parser@5.0.0-next.0 where node finds it (NODE_PATH); the
# output is committed, so the tests never need node.
#   scripts/make_layer_counts_fixture.sh [testdata folder]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
testdata=${1:-$here/../../shared/testdata}
b=$testdata/tracespace/boards/core
out=$here/../tests/automation/data/core_layer_counts.txt
tmp=$(mktemp "$out.XXXXXX")
trap 'rm -f "$tmp"' EXIT
node "$here/layer_counts.cjs" "$b/core.GBL" "$b/core.GBO" "$b/core.GBP" "$b/core.GBS" \
    "$b/core.GTL" "$b/core.GTO" "$b/core.GTP" "$b/core.GTS" "$b/core.MIL" >"$tmp"
mv "$tmp" "$out"
trap - EXIT
