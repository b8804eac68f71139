#!/usr/bin/env bash
# Writes the IPC-D-356 netlists of gerbv's numpres board and of the KiCad demo board that
# pcb-rnd loads (microwave, Debian package kicad-demos) with pcb-rnd (Debian package pcb-rnd)
# into tests/importers/fixtures/. Run once by hand when the fixtures change; the tests
# read the committed files and never start pcb-rnd. The date line pcb-rnd writes is removed so
# that a second run gives the same files.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
data=$(cd "$root/../shared/testdata/gerbv/example" && pwd)
out="$root/tests/importers/fixtures"
command -v pcb-rnd >/dev/null || { echo "pcb-rnd is not installed (apt-get install pcb-rnd)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
for input in "$data/numpres/numpres.pcb" /usr/share/kicad/demos/microwave/microwave.kicad_pcb; do
    name=$(basename "$input")
    board=${name%%.*}
    # pcb-rnd writes beside its input and keeps settings in HOME: both go to the scratch folder.
    install -m 644 "$input" "$work/$name"
    (cd "$work" && HOME="$work" pcb-rnd -x IPC-D-356 "$name" >/dev/null 2>&1)
    grep -v '^C  File created on' "$work/$board.net" > "$out/$board.net"
    echo "$out/$board.net: $(grep -c '^3[0-9][0-9]' "$out/$board.net") test records"
done
