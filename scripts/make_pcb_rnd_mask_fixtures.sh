#!/bin/sh
# Writes tests/app/data/pcb_rnd_mask/: what pcb-rnd's Gerber export (Debian package pcb-rnd,
# "pcb-rnd -x gerber --all-layers") makes of two gEDA boards of the shared test data, for the
# soldermask-from-copper tests:
# - numpres/: numpres.pcb's top copper, top mask and plated drill layer under pcb-rnd's own
#   names. Its square pins are G36 regions in the copper and in the mask, its round ones flashes.
# - hellboard/: hellboard.pcb's top mask and plated drill layer (its 2 MB top copper is not
#   kept: the test reads the shared hellboard.front.gbr, the same board's top copper). The
#   board's vias are tented (mask 0 in the board file), so pcb-rnd's mask has no opening.
# The creation date comment is dropped so that a second run writes the same bytes. Run once by
# hand; the output is committed and the tests never start pcb-rnd.
#   scripts/make_pcb_rnd_mask_fixtures.sh
set -eu
command -v pcb-rnd >/dev/null || { echo "pcb-rnd is not installed (apt-get install pcb-rnd)" >&2; exit 1; }
here=$(cd "$(dirname "$0")" && pwd)
out=$here/../tests/app/data/pcb_rnd_mask
examples=$here/../../shared/testdata/gerbv/example
[ -d "$examples" ] || examples=/work/shared/testdata/gerbv/example
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$examples/numpres/numpres.pcb" "$examples/hellboard/hellboard.pcb" "$work/"
# pcb-rnd keeps settings in HOME: the scratch folder.
(cd "$work" && HOME="$work" pcb-rnd -x gerber --all-layers numpres.pcb >/dev/null 2>&1 &&
    HOME="$work" pcb-rnd -x gerber --all-layers hellboard.pcb >/dev/null 2>&1)
rm -rf "$out"
mkdir -p "$out/numpres" "$out/hellboard"
keep() { # source file, target folder
    [ -s "$work/$1" ] || { echo "pcb-rnd wrote no $1" >&2; exit 1; }
    grep -v '^G04 CreationDate:' "$work/$1" >"$2/$1"
}
keep numpres.top.copper.none.3.gbr "$out/numpres"
keep numpres.top.mask.none.2.gbr "$out/numpres"
keep numpres.global.virtual.pdrill.none.gbr "$out/numpres"
keep hellboard.top.mask.none.2.gbr "$out/hellboard"
keep hellboard.global.virtual.pdrill.none.gbr "$out/hellboard"
