#!/usr/bin/env bash
# Reads our IPC-D-356 files of the KiCad 9 boards with pcb-rnd's IPC-D-356 importer (Debian
# package pcb-rnd) and writes the nets it found into tests/importers/fixtures/
# <board>_pcbrnd_nets.txt: one line per net, "<net> <terminal>...", sorted. Our files come from
# the writer test itself (QUILLON_IPC356_OUT); pcb-rnd stops at the first record it refuses, so
# a refused file gives fewer nets and the test fails. Run once by hand when the writer changes;
# the tests read the committed files and never start pcb-rnd.
# Usage: make_ipc356_pcbrnd_fixture.sh <build folder>
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
out="$root/tests/importers/fixtures"
command -v pcb-rnd >/dev/null || { echo "pcb-rnd is not installed (apt-get install pcb-rnd)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
QUILLON_IPC356_OUT="$work" "$build/tests/test_importers" \
    --gtest_filter='Boards/NetlistWriterKicadBoard.*' >/dev/null 2>&1 || true
for board in pic_programmer StickHub; do
    [ -s "$work/$board.ipc" ] || { echo "the writer test left no $board.ipc" >&2; exit 1; }
    # pcb-rnd keeps settings in HOME: the scratch folder.
    (cd "$work" && printf 'LoadIpc356From(%s.ipc)\nSaveTo(LayoutAs, %s.lht)\n' "$board" "$board" |
        HOME="$work" pcb-rnd --gui batch >"$board.log" 2>&1)
    if grep -q 'Ignoring invalid' "$work/$board.log"; then
        echo "pcb-rnd refused a record of $board.ipc:" >&2
        grep 'Ignoring invalid' "$work/$board.log" | head -3 >&2
    fi
    python3 - "$work/$board.lht" >"$out/${board}_pcbrnd_nets.txt" <<'PY'
import re, sys
text = open(sys.argv[1]).read()
start = text.index("li:input {")
block = text[start:text.index(" }\n ha:layer_stack", start)]
def unquote(name):
    name = name.strip()
    return name[1:-1] if name.startswith("{") and name.endswith("}") else name
nets = {}
# A net is "ha:NAME {", or "{ha:NAME} {" when the name holds characters lihata quotes (a '}'
# in it then written "\}").
for m in re.finditer(r"(?:\{ha:((?:\\.|[^}\\])*)\}|ha:(\S+)) \{\s*li:conn \{([^}]*)\}", block):
    terminals = [unquote(t) for t in m.group(3).split(";") if t.strip()]
    name = m.group(1) if m.group(1) is not None else m.group(2)
    nets[re.sub(r"\\(.)", r"\1", name)] = sorted(set(terminals))
for net in sorted(nets):
    print(" ".join([net] + nets[net]))
PY
    echo "$out/${board}_pcbrnd_nets.txt: $(wc -l <"$out/${board}_pcbrnd_nets.txt") nets"
done
