#!/usr/bin/env bash
# A fabricator's unattended run on each outside board of the shared test data, through
# quillon-cmd against a windowless server of its own: import a copy of the board folder, layer 1
# copied above the last layer and stepped and repeated there, the raster design-rule check and the minimum-spacing search with their
# files, save at version 14, reopen, every layer exported as Gerber X2, the drill layers as
# Excellon, the job as DXF and its components; then the checks, one line each in the list it
# prints ("check board result"):
#   hang     no call ran into the 120 s limit (a call waiting on a dialog nobody sees)
#   reopen   layer names, types, colours, board numbers, polarity, counts, extents, D-code uses,
#            step-and-repeat blocks the same after the save and the reopen
#   x2       every X2 file names Korvath as its vendor; the file function it states beside the
#            layer type; gerbv draws it like its source at 200 dpi over the layer's extent
#            (pixels differing / picture size; small macro pads and drill files whose format
#            gerbv guesses differ by a few pixels; an RS-274D source, which gerbv cannot draw
#            without its aperture table, is named and not compared)
#   folder   the board folder's listing, sizes and times unchanged
# Run by hand from a built tree (gerbv and ImageMagick installed); nothing of it runs in CI.
#   scripts/fab_script_boards.sh [build folder] [scratch folder]
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
scratch=${2:-$(mktemp -d)}
data=$here/../../shared/testdata
[ -d "$data" ] || data=/work/shared/testdata
cmd=$build/quillon-cmd
boards="tracespace/boards/arduino-uno tracespace/boards/8bit-mixtape tracespace/boards/core
gerbv/example/protel-pnp gerbv/example/orcad gerbv/example/eaglecad1
gerbv/example/Mentor-BoardStation gerbv/example/ekf gerbv/example/ekf2
gerbv/example/pick-and-place kicad9/StickHub/gerber kicad9/pic_programmer"
unset DISPLAY WAYLAND_DISPLAY XDG_CONFIG_HOME XDG_DATA_HOME
export QT_QPA_PLATFORM=offscreen QUILLON_AUTOMATION_IDLE=60

one_board() {
    local board=$1 name work
    name=$(echo "$board" | tr '/' '_')
    work=$scratch/$name
    rm -rf "$work"
    mkdir -p "$work/home/cfg" "$work/run" "$work/board" "$work/out" "$work/png"
    cp -rp "$data/$board"/. "$work/board/"
    export HOME=$work/home KORVATH_HOME=$work/home/cfg XDG_RUNTIME_DIR=$work/run
    export QUILLON_AUTOMATION_SOCKET=$work/run/quillon/automation.sock
    local snap_before hung=0
    snap_before=$(cd "$work/board" && find . -printf '%p %s %T@\n' | sort)
    q() {
        local out rc
        out=$(timeout 120 "$cmd" "$@" 2>>"$work/client.err")
        rc=$?
        [ $rc = 124 ] && { hung=1; echo "hang: $*" >>"$work/client.err"; }
        printf '%s' "$out"
        return $rc
    }
    q NewJob
    q ImportDirectory "$work/board" >/dev/null
    local n
    n=$(q GetHighestLoadedLayer)
    q SetSaveOptions "Version=14" >/dev/null
    state() {
        local l
        for l in $(seq 1 "$n"); do
            echo "L$l name=$(q --get LayerName "$l") type=$(q --get LayerType "$l")" \
                "colour=$(q --get LayerColor "$l") board=$(q --get LayerBoardNum "$l")" \
                "negative=$(q --get LayerNegative "$l") counts=$(q GetLayerElementCountsEx "$l")" \
                "extent=$(q GetLayerDimensions "$l" 1)" \
                "dcodes=$(q GetDCodesElementCountsForLayer "$l" | md5sum | cut -c1-8)"
        done
        echo "blocks=$(q GetStepAndRepeatIDs)"
    }
    n=$((n + 1))
    q LayerCopy 1 "$n"
    q SelectLayers "$n" >/dev/null
    q StepAndRepeatSelected 2 1 10 0 0 >/dev/null
    q ClearSelection
    state >"$work/state.before"
    q --put LastErrorNumber 0
    q DRCSetupRules 14 0.008 0.008 0.008 0 0 0 0 0 0 0 0 >/dev/null
    q --put ChosenLayers All
    q DRC Raster >/dev/null
    q DRCErrorsFile 0 "$work/out/drc.txt" >/dev/null
    q DFM_FindMinimumSpacing All 0 "$work/out/spacing.txt" >/dev/null
    q --put LastErrorNumber 0
    q SaveJob "$work/job.bin" >/dev/null
    q NewJob
    q LoadJob "$work/job.bin" >/dev/null
    state >"$work/state.after"
    local l
    for l in $(seq 1 "$n"); do
        q Export "$work/out/x2_$l.gbr" GerberX2 "$l" >/dev/null
        q --put LastErrorNumber 0
    done
    q Export "$work/out/drill.drl" Drill All >/dev/null
    q Export "$work/out/all.dxf" DXF All >/dev/null
    q ExportComponents "$work/out/components.csv" >/dev/null
    q --quit >/dev/null
    [ $hung = 0 ] && echo "hang $name ok" || echo "hang $name FAULT (see $work/client.err)"
    if diff -q "$work/state.before" "$work/state.after" >/dev/null; then
        echo "reopen $name ok"
    else
        echo "reopen $name FAULT: $(diff "$work/state.before" "$work/state.after" | head -3 | tr '\n' ' ')"
    fi
    [ "$snap_before" = "$(cd "$work/board" && find . -printf '%p %s %T@\n' | sort)" ] &&
        echo "folder $name ok" || echo "folder $name FAULT"
    # Both pictures over the layer's extent with a margin (gerbv's own window would follow its
    # estimate of the apertures' sizes, which differs between a file and its export).
    render() {
        timeout 60 gerbv -x png -D 200 -O "$3" -W "$4" -b '#000000' -f '#ffffff' -o "$2" "$1" \
            >/dev/null 2>&1
    }
    grep '^L' "$work/state.before" | while read -r tag rest; do
        l=${tag#L}
        # The stepped copy has no source of its own.
        [ "$l" = "$n" ] && continue
        local file type out vendor
        file=$(echo "$rest" | sed -n 's/^name=\(.*\) type=.*/\1/p')
        type=$(echo "$rest" | sed -n 's/.* type=\([A-Z0-9]*\) .*/\1/p')
        out=$(ls "$work/out/x2_$l".* 2>/dev/null | head -1)
        [ -n "$out" ] || { echo "x2 $name L$l $file ($type): not exported"; continue; }
        vendor=$(grep -m1 -o 'TF.GenerationSoftware,[^,]*' "$out")
        [ "$vendor" = "TF.GenerationSoftware,Korvath" ] || echo "x2 $name L$l FAULT: $vendor"
        local function
        function=$(grep -m1 -o 'TF.FileFunction,[^*]*' "$out")
        [ -f "$work/board/$file" ] || { echo "x2 $name L$l $file ($type) [$function]: no source file"; continue; }
        local origin window
        read -r origin window < <(echo "$rest" | sed -n 's/.* extent=\([-0-9.e]*\), \([-0-9.e]*\), \([-0-9.e]*\), \([-0-9.e]*\) .*/\1 \2 \3 \4/p' |
            awk '{ printf "%gx%g %gx%g\n", $1 - 0.05, $2 - 0.05, $3 - $1 + 0.1, $4 - $2 + 0.1 }')
        [ -n "$window" ] || { echo "x2 $name L$l $file ($type) [$function]: no extent"; continue; }
        render "$out" "$work/png/out_$l.png" "$origin" "$window"
        # A Gerber file without aperture definitions (RS-274D, its apertures in a table beside
        # it) is one gerbv cannot draw: it shows nothing, so there is no picture to hold the
        # export against.
        if grep -aq 'D0*[123]\*' "$work/board/$file" && ! grep -aq '%AD' "$work/board/$file"; then
            echo "x2 $name L$l $file ($type) [$function]: RS-274D source, not drawn by gerbv"
            continue
        fi
        render "$work/board/$file" "$work/png/in_$l.png" "$origin" "$window"
        local a b
        a=$(identify -format %wx%h "$work/png/in_$l.png" 2>/dev/null)
        b=$(identify -format %wx%h "$work/png/out_$l.png" 2>/dev/null)
        if [ -z "$a" ] || [ "$a" != "$b" ]; then
            echo "x2 $name L$l $file ($type) [$function]: picture $a against $b"
            continue
        fi
        echo "x2 $name L$l $file ($type) [$function]:" \
            "$(compare -metric AE "$work/png/in_$l.png" "$work/png/out_$l.png" null: 2>&1)" \
            "/ $((${a%x*} * ${a#*x}))"
    done
}

for board in $boards; do
    one_board "$board"
done
echo "scratch: $scratch"
