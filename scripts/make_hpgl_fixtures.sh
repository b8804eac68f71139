#!/usr/bin/env bash
# Writes the HP-GL fixtures of the import tests once: tests/importers/fixtures/hpgl/shapes.ps
# through pstoedit's own HP-GL driver (shapes.hpgl) and through its GNU libplot one
# (shapes_libplot.hpgl). pstoedit (Debian pstoedit, which brings ghostscript) is needed only
# here, not by the build or the tests: the small outputs are committed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir="$root/tests/importers/fixtures/hpgl"
if ! command -v pstoedit >/dev/null; then
    echo "pstoedit is not installed (apt-get install pstoedit)" >&2
    exit 1
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
pstoedit -q -f hpgl "$dir/shapes.ps" "$tmp/shapes.hpgl"
pstoedit -q -f plot-hpgl "$dir/shapes.ps" "$tmp/shapes_libplot.hpgl"
for f in shapes.hpgl shapes_libplot.hpgl; do
    test -s "$tmp/$f"
    mv "$tmp/$f" "$dir/$f"
done
