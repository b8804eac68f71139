#!/bin/sh
# Reads tests/export/data/components_x2.gbr (the X2 component-layer output that the component
# layer test compares with, written anew by that test under QUILLON_WRITE_FIXTURES=1) with the
# @tracespace/parser npm package, an independent Gerber parser, and writes its summary beside
# it: whether the parse finished, the statements it could not place and the flash count. Run
# once, with node and `npm install -g @tracespace/parser@5.0.0-next.0`; the summary is committed,
# so the tests never need node.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
data=$here/../tests/export/data
tmp=$(mktemp "$data/components_x2.tracespace.json.XXXXXX")
trap 'rm -f "$tmp"' EXIT
NODE_PATH="$(npm root -g)" node "$here/tracespace_parse.cjs" "$data/components_x2.gbr" >"$tmp"
mv "$tmp" "$data/components_x2.tracespace.json"
trap - EXIT
