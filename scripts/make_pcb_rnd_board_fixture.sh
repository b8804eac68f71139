#!/bin/sh
# Writes tests/gerber_nc_import/data/pcb_rnd_board/: the Gerber layers (every layer pcb-rnd
# writes: copper, mask, paste, silk, the boundary, the fabrication drawing and the drill layers)
# and the Excellon drill files that pcb-rnd exports from the small board tiny.pcb kept there,
# under pcb-rnd's own file names ("tiny.top.copper.none.3.gbr", "tiny.plated.cnc", ...). The
# board-folder import tests read the folder as a pcb-rnd user hands it over. Run once, with
# pcb-rnd installed (Debian package pcb-rnd); the output is committed, so the tests never need
# pcb-rnd.
#   scripts/make_pcb_rnd_board_fixture.sh
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=$here/../tests/gerber_nc_import/data/pcb_rnd_board
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$out/tiny.pcb" "$work/"
(cd "$work" && pcb-rnd -x gerber --all-layers tiny.pcb >/dev/null &&
    pcb-rnd -x excellon tiny.pcb >/dev/null)
find "$out" -maxdepth 1 -type f ! -name tiny.pcb -delete
for f in "$work"/*.gbr "$work"/*.cnc; do
    cp "$f" "$out/"
done
