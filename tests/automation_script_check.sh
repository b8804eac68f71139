#!/usr/bin/env bash
# Drives the program headless through quillon-cmd, as a user's shell script would: the first
# call starts `quillon /Automation` (offscreen, no display) beside the client; then a new job,
# the import of a copy of the arduino-uno board folder, per-layer selection counts (each Gerber
# layer against @tracespace/parser's reading of its file), save,
# the duplicate search, every layer exported as Gerber X2 and rendered by gerbv against its
# input, reopen (same counts), delete, layer swap and undo with the counts expected at each step, the
# refusals (unknown member, "abc" for a long, a put on a method), a client of another uid
# refused by a server run as that uid (setpriv), a cancelled import of hellboard that
# shows progress and ends "Aborted", a cancelled netlist import that leaves the job as it was,
# and a taken per-user temporary folder refused at once. The shared data is read from copies
# only.
# Usage: automation_script_check.sh <quillon-cmd> <scratch folder> <testdata folder>
set -u
cmd=$1
work=$2
data=$3
fail() {
    echo "FAIL: $*" >&2
    "$cmd" --quit >/dev/null 2>&1
    exit 1
}
rm -rf "$work"
mkdir -p "$work/home" "$work/run" "$work/boards"
cp -r "$data/tracespace/boards/arduino-uno" "$work/boards/"
cp -r "$data/gerbv/example/hellboard" "$work/boards/"
cp "$data/tracespace/boards/8bit-mixtape/mixtape.gtl" "$work/boards/"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM XDG_CONFIG_HOME XDG_DATA_HOME
export HOME="$work/home" KORVATH_HOME="$work/home/cfg" XDG_RUNTIME_DIR="$work/run"
export QUILLON_AUTOMATION_SOCKET="$work/run/quillon/automation.sock" QUILLON_AUTOMATION_IDLE=120
mkdir -p "$KORVATH_HOME"

# Without XDG_RUNTIME_DIR a per-user folder in the temporary folder that is taken (here a link)
# is refused at once with the reason, before any program is started.
mkdir -p "$work/tmp/elsewhere"
ln -s "$work/tmp/elsewhere" "$work/tmp/Korvath-$(id -u)"
started=$(date +%s)
env -u XDG_RUNTIME_DIR -u QUILLON_AUTOMATION_SOCKET TMPDIR="$work/tmp" "$cmd" Units >/dev/null 2>"$work/taken.err"
status=$?
[ $status -eq 2 ] || fail "a taken temporary folder: exit $status"
grep -q "is a symbolic link" "$work/taken.err" || fail "a taken temporary folder gave no reason: $(cat "$work/taken.err")"
[ $(($(date +%s) - started)) -lt 10 ] || fail "a taken temporary folder made the client wait"
[ -z "$(ls "$work/tmp/elsewhere")" ] || fail "something was made through the link"

q() { "$cmd" "$@" 2>>"$work/client.err"; }
expect() { # expect <wanted> <member> [args...]
    local wanted=$1
    shift
    local got
    got=$(q "$@") || fail "$* exited $? (answer '$got')"
    [ "$got" = "$wanted" ] || fail "$*: '$got', expected '$wanted'"
}

q MessagesMode >/dev/null || fail "the first call did not start the program"
[ -S "$QUILLON_AUTOMATION_SOCKET" ] || fail "no socket at $QUILLON_AUTOMATION_SOCKET"
[ "$(stat -c %a "$work/run/quillon")" = 700 ] || fail "the socket folder is not 0700"
[ "$(stat -c %a "$QUILLON_AUTOMATION_SOCKET")" = 600 ] || fail "the socket is not 0600"
expect Batch MessagesMode

# Refusals before any member runs: exit status 2.
q NoSuchMember >/dev/null; [ $? -eq 2 ] || fail "an unknown member is not refused"
q LayerSwap abc 2 >/dev/null; [ $? -eq 2 ] || fail "\"abc\" for a long is not refused"
q LayerSwap 1 >/dev/null; [ $? -eq 2 ] || fail "a wrong count is not refused"
q --put Version 3 >/dev/null; [ $? -eq 2 ] || fail "a put on a method is not refused"

q NewJob || fail NewJob
listing=$(q ImportDirectory "$work/boards/arduino-uno") || fail "ImportDirectory exited $?"
[ -n "$listing" ] || fail "ImportDirectory imported nothing"
expect 0 LastErrorNumber
layers=$(q GetHighestLoadedLayer) || fail GetHighestLoadedLayer
[ "$layers" -eq 7 ] || fail "$layers layers after the import of seven files: $listing"

counts() {
    local out="" layer n
    for layer in $(seq 1 "$layers"); do
        n=$(q SelectLayers "$layer") || fail "SelectLayers $layer exited $?"
        out="$out $n"
    done
    echo "$out"
}
before=$(counts)
for n in $before; do [ "$n" -gt 0 ] || fail "a layer without elements: $before"; done
# Each Gerber layer holds one element per flash, draw and region contour that @tracespace/parser
# reads in its file (automation/data/tracespace_element_counts.txt, written once by
# scripts/make_element_counts_fixture.sh).
parsed=$(dirname "$0")/automation/data/tracespace_element_counts.txt
[ -s "$parsed" ] || fail "missing $parsed"
set -- $before
compared=0
for layer in $(seq 1 "$layers"); do
    name=$(q --get LayerName "$layer") || fail "LayerName $layer exited $?"
    want=$(awk -v f="${name##*/}" '$1 == f { print $2 + $3 + $4 + $5 }' "$parsed")
    n=$1
    shift
    [ -n "$want" ] || continue
    [ "$n" = "$want" ] || fail "layer $layer ($name) holds $n elements, the parser reads $want"
    compared=$((compared + 1))
done
[ "$compared" -eq 6 ] || fail "$compared Gerber layers compared with the parser's counts, not 6"

# RenderBitmap draws into a file the client passes (--map), only for the client's own pid and
# only when the file holds every row: 20 x 20 pixels are 20 rows of 4 bytes.
expect 1 --map "$work/render.map:80" RenderBitmap 0 0 1000 1 20 20 1 0 0 @pid
[ "$(stat -c %s "$work/render.map")" = 80 ] || fail "RenderBitmap changed the mapping's size"
printf 'untouched' > "$work/short.map"
# A short mapping, or another process's id, fails the call with error 136; nothing is written.
for map in "$work/short.map:79 @pid" "$work/render.map 1"; do
    set -- $map
    [ "$(q --map "$1" RenderBitmap 0 0 1000 1 20 20 1 0 0 "$2")" = 0 ] ||
        fail "RenderBitmap into $1 for $2 did not answer 0"
    [ "$(q LastErrorNumber)" = 136 ] || fail "RenderBitmap into $1 for $2 did not give error 136"
    q --put LastErrorNumber 0 >/dev/null
done
[ "$(head -c 9 "$work/short.map")" = untouched ] || fail "a short mapping was written"

# The raster design-rule check under 8 mil spacing rules finds as many violations as the menu's
# run of Tools > Design Rules Check on the same board with the same rules
# (DrcCommandsTest.RasterCheckFromTheMenuFindsWhatTheMemberFinds expects the same count).
case $(q Units) in
    inch*) gap=0.008 ;;
    mil*) gap=8 ;;
    mm) gap=0.2032 ;;
    cm) gap=0.02032 ;;
    *) gap=203.2 ;;
esac
q DRCSetupRules 14 "$gap" "$gap" "$gap" 0 0 0 0 0 0 0 0 || fail "DRCSetupRules exited $?"
# Every layer is checked, as the check's layer page offers by default.
picked=$(q ChosenLayers) || fail ChosenLayers
q --put ChosenLayers All >/dev/null || fail "ChosenLayers All"
expect 15 DRC Raster
expect 0 LastErrorNumber
q --put ChosenLayers "$picked" >/dev/null || fail "ChosenLayers back"
# The minimum-spacing search writes one line per marker ("layer, x1, y1, x2, y2") where the
# script says.
q DFM_FindMinimumSpacing All 0 "$work/min_spacing.txt" || fail "DFM_FindMinimumSpacing exited $?"
[ -s "$work/min_spacing.txt" ] || fail "DFM_FindMinimumSpacing wrote no markers"
! tr -d '\r' <"$work/min_spacing.txt" | grep -Evq '^[0-9]+(, -?[0-9.]+){4}$' ||
    fail "a marker line of DFM_FindMinimumSpacing is not layer, x1, y1, x2, y2"
expect 0 LastErrorNumber

# The duplicate search answers a count and leaves no error.
dups=$(q SelectDuplicateElements) || fail "SelectDuplicateElements exited $?"
[[ "$dups" =~ ^[0-9]+$ ]] || fail "SelectDuplicateElements answered '$dups'"
expect 0 LastErrorNumber
q ClearSelection || fail ClearSelection
# A frame around the whole board selects through the Select member.
q Select New -1000 -1000 1000 1000 || fail "Select exited $?"
expect 0 LastErrorNumber
q ClearSelection || fail ClearSelection

# Every layer exported as Gerber X2 renders in gerbv like one of the files it came from (at most
# 0.1 % of the pixels differ).
render() { gerbv -x png -D 150 -B 0 -b '#000000' -f '#ffffff' -o "$2" "$1" >/dev/null 2>&1; }
q MoveCursor 0 0 || fail MoveCursor
for f in "$work"/boards/arduino-uno/arduino-uno.*; do
    case $f in *.json) continue ;; esac
    render "$f" "$work/in_$(basename "$f").png"
done
for layer in $(seq 1 "$layers"); do
    expect True Export "$work/x2_$layer.gbr" GerberX2 "$layer"
    # A drill layer is written as its X2 drill file beside the name given.
    out=$(ls "$work/x2_$layer".* | grep -v '\.png$' | head -1)
    render "$out" "$work/x2_$layer.png" || fail "gerbv cannot render layer $layer"
    best=""
    for png in "$work"/in_*.png; do
        size_a=$(identify -format %wx%h "$png")
        size_b=$(identify -format %wx%h "$work/x2_$layer.png")
        [ "$size_a" = "$size_b" ] || continue
        diff=$(compare -metric AE "$png" "$work/x2_$layer.png" null: 2>&1)
        total=$(( ${size_a%x*} * ${size_a#*x} ))
        if [ "$(( ${diff%%.*} * 1000 ))" -le "$total" ]; then best=$png; break; fi
    done
    [ -n "$best" ] || fail "the Gerber X2 export of layer $layer renders like no input file"
done
expect 0 LastErrorNumber

# The document's and the main frame's members, with their refusals.
q SetSaveOptions "Version=15" >/dev/null
[ $? -eq 1 ] || fail "SetSaveOptions Version=15 was not refused"
[ "$(q LastErrorNumber)" = 136 ] || fail "SetSaveOptions Version=15 did not give error 136"
q --put LastErrorNumber 0 >/dev/null
q SetSaveOptions "Version=14, Step And Repeat Blocks=No" || fail "SetSaveOptions Version=14"
undo_limit=$(q MaxUndo)
q --put MaxUndo -5 >/dev/null
expect "$undo_limit" MaxUndo
[ "$(q SaveBoardLayer 256 "$work/board256.bin")" = False ] || fail "SaveBoardLayer 256 did not answer False"
[ "$(q LastErrorNumber)" = 136 ] || fail "SaveBoardLayer 256 did not give error 136"
q --put LastErrorNumber 0 >/dev/null
[ ! -e "$work/board256.bin" ] || fail "SaveBoardLayer 256 wrote a file"
mkdir -p "$work/bylayer"
expect True SaveByLayer "$work/bylayer/job.bin"
ls "$work"/bylayer/job\(L*\).bin >/dev/null 2>&1 || fail "SaveByLayer wrote no board-layer file"
[ "$(q SaveBoardLayer 1 "$work/bylayer")" = False ] || fail "SaveBoardLayer onto a folder was not refused"
[ "$(q LastErrorNumber)" = 136 ] || fail "SaveBoardLayer onto a folder did not give error 136"
q --put LastErrorNumber 0 >/dev/null
q --put CursorX 1.5 || fail "CursorX"
q MoveCursor 0.25 -0.5 || fail MoveCursor
expect 0.25 CursorX
expect -0.5 CursorY
q --put WellFormedMethod "Non-zero fill" || fail WellFormedMethod
expect "Non-zero fill" WellFormedMethod
q --put WellFormedMethod "Even-odd" || fail WellFormedMethod
format=$(q GerberImportFormat)
q --put GerberImportFormat "Left=3, Right=5" || fail GerberImportFormat
case $(q GerberImportFormat) in "Left=3, Right=5, "*) ;; *) fail "GerberImportFormat did not keep Left=3, Right=5" ;; esac
q --put GerberImportFormat "$format" || fail "GerberImportFormat back"
expect "$format" GerberImportFormat
expect "0.25, -0.5" GetCursorPosition
q --put CursorRelative True || fail CursorRelative
expect True CursorRelative
q --put CursorRelative False || fail CursorRelative
expect False CursorRelative
q SelectLayers 1 >/dev/null
case $(q SelectionProperties) in *"Selection contains"*) ;; *) fail "SelectionProperties" ;; esac
guessed=$(q GuessFileTypes "$work/boards/arduino-uno") || fail "GuessFileTypes exited $?"
case $guessed in *"arduino-uno.sol=Gerber"*"arduino-uno.drd=Drill"* | *"arduino-uno.drd=Drill"*"arduino-uno.sol=Gerber"*) ;;
    *) fail "GuessFileTypes answered '$guessed'" ;; esac
[ "$(q GuessFileTypes "$work/nowhere")" = "?" ] || fail "GuessFileTypes of a missing folder"
[ "$(q LastErrorNumber)" = 189 ] || fail "GuessFileTypes of a missing folder did not give error 189"
q --put LastErrorNumber 0 >/dev/null
expect True ColorsSetup 0 "$work/colors.txt"
[ -s "$work/colors.txt" ] || fail "ColorsSetup wrote no file"
expect True ColorsSetup 1 "$work/colors.txt"
q ClearSelection
info=$(q GetInfoForSelectedPolygons) || fail "GetInfoForSelectedPolygons exited $?"
[ "$info" = "0, 0, 0, 0, 0" ] || fail "GetInfoForSelectedPolygons of no polygon: '$info'"
q --put ReportFileName "$work/report.txt" || fail ReportFileName
q GenerateReportFile || fail GenerateReportFile
[ -s "$work/report.txt" ] || fail "GenerateReportFile wrote no report"
q ClearSelection
expect 0 LastErrorNumber
q SaveJob "$work/job.bin" >/dev/null || fail SaveJob
[ -f "$work/job.bin" ] || fail "SaveJob wrote no file"
expect True LoadJob "$work/job.bin"
after=$(counts)
[ "$before" = "$after" ] || fail "counts after LoadJob '$after', before '$before'"
expect 0 LastErrorNumber
# A folder is not a job file: refused with a message, the job stays.
[ "$(q LoadJob "$work/boards")" = False ] || fail "LoadJob of a folder did not answer False"
[ "$(q LastErrorNumber)" != 0 ] || fail "LoadJob of a folder left LastErrorNumber 0"
q --put LastErrorNumber 0 >/dev/null
[ "$(counts)" = "$before" ] || fail "a refused LoadJob changed the job"

set -- $before
n1=$1 n2=$2
q SelectLayers 1 >/dev/null
q DeleteSelected || fail DeleteSelected
expect 0 SelectLayers 1
q LayerSwap 1 2 || fail LayerSwap
expect "$n2" SelectLayers 1
expect 0 SelectLayers 2
q SaveJob "$work/job2.bin" >/dev/null || fail "SaveJob 2"
expect True LoadJob "$work/job2.bin"
expect "$n2" SelectLayers 1
expect 0 SelectLayers 2
# Bad layers: error 158 once, nothing swapped.
q LayerSwap 0 256 >/dev/null
[ $? -eq 1 ] || fail "LayerSwap 0 256 did not end with a member error"
[ "$(q LastErrorNumber)" = 158 ] || fail "LayerSwap 0 256 did not give error 158"
q --put LastErrorNumber 0 >/dev/null
expect "$n2" SelectLayers 1
# Undo takes back the swap made after the reopen.
q LayerSwap 1 2 || fail "LayerSwap after reopen"
expect "$n2" SelectLayers 2
q Undo || fail Undo
expect "$n2" SelectLayers 1
expect 0 SelectLayers 2
[ "$n1" -gt 0 ] || fail "layer 1 was empty"

# ImportX reads one file onto the layer named; an unknown type fails the call with error 136.
q NewJob
expect True ImportX "$work/boards/arduino-uno/arduino-uno.sol" Gerber 3 0 0
imported=$(q SelectLayers 3)
case " $before " in *" $imported "*) ;; *) fail "ImportX gave $imported elements, none of the layers of the folder import: $before" ;; esac
expect 0 SelectLayers 1
[ "$(q ImportX "$work/boards/arduino-uno/arduino-uno.sol" Zebra 4 0 0)" = False ] ||
    fail "ImportX of the type Zebra did not answer False"
[ "$(q LastErrorNumber)" = 136 ] || fail "ImportX of the type Zebra did not give error 136"
q --put LastErrorNumber 0 >/dev/null
expect 0 SelectLayers 4
# The data moves onto the frame's middle in one undo step; the cursor goes with it.
q CenterDataInFrame || fail CenterDataInFrame
expect 0 LastErrorNumber
expect "$imported" SelectLayers 3
q Undo || fail "Undo of CenterDataInFrame"
expect "$imported" SelectLayers 3
# The polygon report over the regions of a copper layer: counts, lengths, area and the box.
expect True ImportX "$work/boards/mixtape.gtl" Gerber 5 0 0
q SelectLayers 5 >/dev/null
info=$(q GetInfoForSelectedPolygons) || fail "GetInfoForSelectedPolygons exited $?"
IFS=', ' read -r -a fields <<<"$info"
[ "${fields[0]}" -gt 0 ] || fail "no polygons among the regions of mixtape.gtl: '$info'"
[ "${fields[2]}" -ge $((3 * fields[0])) ] || fail "fewer than three vertices a polygon: '$info'"
[ "${#fields[@]}" -eq 9 ] || fail "GetInfoForSelectedPolygons without its box: '$info'"
q ClearSelection

# ImportX at an origin: the same file lands that far away, the file's zero point at (1, 0.5).
at_zero=$(q GetLayerDimensions 3 1) || fail "GetLayerDimensions 3"
expect True ImportX "$work/boards/arduino-uno/arduino-uno.sol" Gerber 40 1 0.5
moved=$(q GetLayerDimensions 40 1) || fail "GetLayerDimensions 40"
awk -v a="$at_zero" -v b="$moved" 'BEGIN {
    n = split(a, p, /[^-0-9.eE+]+/); m = split(b, q, /[^-0-9.eE+]+/)
    if (n < 4 || n != m) exit 1
    for (i = 1; i <= n; i++) if (p[i] != "") { d = q[i] - p[i] - (i % 2 ? 1 : 0.5); if (d > 1e-4 || d < -1e-4) exit 1 }
}' || fail "ImportX at (1, 0.5): '$moved' is not '$at_zero' moved by (1, 0.5)"
expect "$imported" SelectLayers 40
q DeleteSelected || fail "DeleteSelected of layer 40"
q ClearSelection

# The editing members through the program: a copy of layer 3 is one undo step, a replicate
# fills another layer, the frame prints as a bitmap.
q SelectLayers 3 >/dev/null
q CopySelected 1 0 || fail CopySelected
expect $((imported * 2)) SelectLayers 3
q Undo || fail "Undo of CopySelected"
expect "$imported" SelectLayers 3
q ReplicateSelected 6 || fail ReplicateSelected
expect "$imported" SelectLayers 6
q PrintToBMPFile "$work/frame.bmp" Frame All "Black on White" 100 || fail PrintToBMPFile
[ "$(head -c 2 "$work/frame.bmp")" = BM ] || fail "PrintToBMPFile wrote no bitmap"
expect 0 LastErrorNumber
q ClearSelection

# A cancelled import shows progress and ends "Aborted".
q NewJob
"$cmd" ImportDirectory "$work/boards/hellboard" >"$work/cancel.out" 2>"$work/cancel.err" &
client=$!
# Cancel as soon as the first progress text arrives.
for _ in $(seq 1 400); do
    [ -s "$work/cancel.err" ] && break
    sleep 0.02
done
kill -INT $client
wait $client
status=$?
grep -q . "$work/cancel.err" || fail "no progress during the import"
grep -q "Aborted" "$work/cancel.err" || fail "a cancelled import did not end \"Aborted\" (status $status)"
[ $status -ne 0 ] || fail "a cancelled import exited 0"
q --put LastErrorNumber 0 >/dev/null
[ "$(q IsBusy)" = False ] || fail "still busy after the cancel"

# Ctrl+C during a long member (a netlist of a million test records, about 2 s to import):
# the member stops at its next abort poll, the job is as it was, the client says "cancelled"
# and exits 1.
q NewJob
awk 'BEGIN { for (n = 1; n <= 1000000; n++)
    printf "327N%-13d   U%-5d-%-4d       A01X+%06dY+%06dX0050Y0000R000\n", n % 5000, n % 300,
        n % 7 + 1, 1000 + (n % 1000) * 10, 1000 + int(n / 1000) * 10 }' >"$work/long.ipc"
"$cmd" ImportNetlist "$work/long.ipc" 0 >"$work/netlist.out" 2>"$work/netlist.err" &
client=$!
# Cancel once the member says it is reading (its first progress text comes as it starts).
for _ in $(seq 1 400); do
    [ -s "$work/netlist.err" ] && break
    sleep 0.02
done
grep -q "Reading net file" "$work/netlist.err" || fail "no progress as the netlist import started: $(cat "$work/netlist.err")"
kill -INT $client
wait $client
status=$?
[ $status -eq 1 ] || fail "a cancelled ImportNetlist exited $status: $(cat "$work/netlist.err")"
grep -q "ImportNetlist cancelled" "$work/netlist.err" || fail "a cancelled ImportNetlist did not say so: $(cat "$work/netlist.err")"
# The cancel's error stays until it is reset (every call after it would exit 1).
q --put LastErrorNumber 0 >/dev/null
expect 0 GetHighestLoadedLayer
[ "$(q IsBusy)" = False ] || fail "still busy after the cancelled netlist"
rm -f "$work/long.ipc"

q --quit || fail "--quit"
for _ in $(seq 1 100); do
    [ -S "$QUILLON_AUTOMATION_SOCKET" ] || break
    sleep 0.1
done
[ ! -S "$QUILLON_AUTOMATION_SOCKET" ] || fail "the program did not end after --quit"

# A server of another user refuses this client, and says so in its log.
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
    other="$work/other"
    mkdir -p "$other/cfg"
    chown -R 65534:65534 "$other"
    chmod 755 "$work"
    socket="$other/run/automation.sock"
    exe_dir=$(dirname "$(readlink -f "$cmd")")
    QUILLON_AUTOMATION_SOCKET=$socket KORVATH_HOME="$other/cfg" HOME="$other" QT_QPA_PLATFORM=offscreen \
        setpriv --reuid 65534 --regid 65534 --clear-groups "$exe_dir/quillon" /Automation \
        2>"$work/other.log" &
    server=$!
    for _ in $(seq 1 200); do
        [ -S "$socket" ] && break
        sleep 0.1
    done
    [ -S "$socket" ] || fail "the other user's server did not start: $(cat "$work/other.log")"
    QUILLON_AUTOMATION_SOCKET=$socket "$cmd" Units >/dev/null 2>"$work/refused.err"
    refused=$?
    kill $server
    wait $server
    [ $refused -eq 2 ] || fail "a client of another uid was not refused (status $refused)"
    grep -q "Refused an automation client of uid 0" "$work/other.log" || fail "the refusal was not logged"
else
    fail "this check needs root and setpriv to run a server as another user"
fi
echo "automation script check passed"
