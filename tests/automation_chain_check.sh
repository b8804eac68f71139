#!/usr/bin/env bash
# A script that chains the steps a fab's unattended run takes, each through quillon-cmd against
# the windowless server, with the count each step leaves checked before the next one: the
# outline of arduino-uno imported and selected, grouped into rout paths (which stay selected),
# given lead-ins, exported as a rout program; its top copper selected, converted to polygons and
# offset (the offset polygons stay selected); a width check whose violation count is
# LastItemCount in the next call; the job saved and opened again with the same counts. Then the
# failures: a geometry export into a folder exits 1 with LastErrorNumber, ImportGuess with a
# layer on a zip file imports it, and ImportGuessEx takes reading options. Copies of the board only.
# An IPC-2581 file of several steps imports the step the call names, else the first with a
# warning; a step it does not hold fails the call.
# Usage: automation_chain_check.sh <quillon-cmd> <scratch folder> <testdata folder> <panel.xml>
set -u
cmd=$1
work=$2
data=$3
panel=$4
fail() {
    echo "FAIL: $*" >&2
    "$cmd" --quit >/dev/null 2>&1
    exit 1
}
rm -rf "$work"
mkdir -p "$work/home/cfg" "$work/run" "$work/boards"
cp -r "$data/tracespace/boards/arduino-uno" "$work/boards/"
cp "$panel" "$work/boards/panel.xml"
unset DISPLAY WAYLAND_DISPLAY XDG_CONFIG_HOME XDG_DATA_HOME
export QT_QPA_PLATFORM=offscreen
export HOME="$work/home" KORVATH_HOME="$work/home/cfg" XDG_RUNTIME_DIR="$work/run"
export QUILLON_AUTOMATION_SOCKET="$work/run/quillon/automation.sock" QUILLON_AUTOMATION_IDLE=60
board=$work/boards/arduino-uno

q() { timeout 60 "$cmd" "$@" 2>>"$work/client.err"; }
expect() { # expect <wanted> <member> [args...]
    local wanted=$1
    shift
    local got
    got=$(q "$@") || fail "$* exited $? (answer '$got'): $(tail -2 "$work/client.err")"
    [ "$got" = "$wanted" ] || fail "$*: '$got', expected '$wanted'"
}
field() { # field <n> <counts text>: the n-th number of a counts answer
    echo "$2" | tr -c '0-9\n' ' ' | awk -v n="$1" '{ print $n }'
}

q NewJob || fail "the first call did not start the server"
q --put Units mil || fail "Units"

# The outline: its traces and arcs, selected, become closed rout paths that stay selected.
expect True ImportX "$board/arduino-uno.gko" Gerber 1 0 0
# The counts of this board: 373 outline elements make 5 closed paths.
expect 373 SelectLayers 1
expect True RoutingGroupToPaths
paths=$(field 5 "$(q GetLayerElementCountsEx 1)")
[ "$paths" = 5 ] || fail "$paths rout paths made of the 373 outline elements, not 5"
case $(q SelectedRoutingPaths) in
    *"Count=$paths,"*) ;;
    *) fail "the $paths new rout paths are not the selection: $(q SelectedRoutingPaths)" ;;
esac
# Compensated to the left, every selected closed path gets its lead-in.
q --put SelectedRoutingPaths "Compensation=Left" || fail "SelectedRoutingPaths Compensation=Left"
expect "$paths" RoutingAutoLead
expect 0 LastErrorNumber
expect True Export "$work/rout.rou" Drill 1
[ -s "$work/rout.rou" ] || fail "the rout program was not written"
grep -q "M15" "$work/rout.rou" || fail "the rout program plunges nowhere (no M15)"

# The top copper: selected, converted to polygons, offset; the offset polygons stay selected.
expect True ImportX "$board/arduino-uno.cmp" Gerber 2 0 0
# Its 11379 elements become as many polygons, and their offsets stay the selection.
expect 11379 SelectLayers 2
# A whole layer is more than the default undo memory holds: the member runs, exits 1 and says so
# with error 142, which the script takes note of and resets.
ran() {
    q "$@" && return 0
    [ "$(q LastErrorNumber)" = 142 ] || return 1
    q --put LastErrorNumber 0 >/dev/null
}
ran ConvertSelectionToPolygons || fail ConvertSelectionToPolygons
expect "0, 0, 0, 11379" GetSelectionElementCounts
ran OffsetSelectedPolygons 1 || fail OffsetSelectedPolygons
expect "0, 0, 0, 11379" GetSelectionElementCounts
expect 0 LastErrorNumber

# The width check's violation count is the next call's LastItemCount.
q ClearSelection
q DFM_WidthViolations 2 0 8 4 0 "$work/width.txt" || fail DFM_WidthViolations
# 1322 necks of the offset copper are narrower than 8 mils: one report line each. (An area
# whose inscribed circle is narrower than the limit everywhere gives none in this mode: 255 bent
# traces were reported before, their segment through the circle slanting to the bend's corner.
# Most necks are the 7-mil width of a grown 5-mil trace at a bend: where along the bend each is
# reported follows the grown outline's vertices at the bend, so a change in how the offset cuts
# its concave corners moves a few of them and can add or drop one.)
expect 1322 LastItemCount
lines=$(grep -c . "$work/width.txt")
[ "$lines" = 1322 ] || fail "$lines report lines for 1322 violations"

# Saved and opened again: the same counts.
before="$(q GetLayerElementCountsEx 1) / $(q GetLayerElementCountsEx 2)"
expect True SaveJob "$work/chain.bin"
expect True LoadJob "$work/chain.bin"
after="$(q GetLayerElementCountsEx 1) / $(q GetLayerElementCountsEx 2)"
[ "$before" = "$after" ] || fail "counts '$after' after the reopen, '$before' before"

# A failed export is a failure of the call: exit 1, its error number and its text.
mkdir -p "$work/folder.geo"
q Export "$work/folder.geo" P 1 >/dev/null
status=$?
[ $status -eq 1 ] || fail "a geometry export onto a folder exited $status"
[ "$(q LastErrorNumber)" != 0 ] || fail "a failed export left LastErrorNumber 0"
q --put LastErrorNumber 0

# Files named after their layers go to CurrentDirectory.
mkdir -p "$work/exported"
q --put CurrentDirectory "$work/exported/x" || fail CurrentDirectory
expect True Export "" Gerber 1
[ -n "$(ls "$work/exported")" ] || fail "Export without a name wrote nothing into CurrentDirectory"

# ImportGuess with a layer on a zip file imports its files; ImportGuessEx takes options.
q NewJob
(cd "$board" && zip -q "$work/board.zip" arduino-uno.cmp arduino-uno.sol) || fail "zip"
expect True ImportGuess "$work/board.zip" 3
[ "$(q GetHighestLoadedLayer)" -ge 2 ] || fail "the zip file's two files did not come in"
# So does a Gerber job file: the 17 files it lists come in, each onto a layer of its own from
# layer 1; the four that draw nothing (glue and paste layers) keep their named, empty layers.
q NewJob
cp -r "$data/kicad9/StickHub/gerber" "$work/stickhub"
: >"$work/client.err"
expect True ImportGuess "$work/stickhub/StickHub-job.gbrjob" 5
grep -q "17 files imported" "$work/client.err" || fail "the job file's 17 files did not come in"
expect '1-2, 5-12, 15-17' GetLayersWithData False
q NewJob
expect True ImportGuessEx "$board/arduino-uno.sol" 10 "Units=Inch"
q ImportGuessEx "$board/arduino-uno.sol" 11 "Colour=Blue" >/dev/null
[ $? -eq 1 ] || fail "an unknown reading option was not refused"
[ "$(q LastErrorNumber)" = 136 ] || fail "an unknown reading option did not give error 136"
q --put LastErrorNumber 0

# The steps of a panel: named by the call, else the first one with a warning; never a window.
q NewJob
expect True ImportX "$work/boards/panel.xml" "IPC, Step=row" 1 0 0
row=$(q GetHighestLoadedLayer)
[ "$row" -gt 0 ] || fail "the step row brought no layer"
q NewJob
: >"$work/client.err"
expect True ImportX "$work/boards/panel.xml" IPC 1 0 0
grep -q 'WARNING: "Pick Step to Import": "board" was taken' "$work/client.err" ||
    fail "the first step was taken without a warning: $(cat "$work/client.err")"
q NewJob
q ImportX "$work/boards/panel.xml" "IPC, Step=nowhere" 1 0 0 >/dev/null
[ $? -eq 1 ] || fail "a step the file does not hold did not fail the call"
[ "$(q LastErrorNumber)" = 42 ] || fail "a step the file does not hold did not give error 42"
q --put LastErrorNumber 0

q --quit || fail "--quit"
echo "automation chain check passed"
