#!/usr/bin/env bash
# The component and package store members through quillon-cmd, as a user's shell script calls
# them, headless: the first call starts `quillon /Automation` (offscreen) beside the client; a
# new job, ImportComponents of a copy of protel-pnp's placement file (its footprints unknown: no
# window waits for a click), ExportComponents and ExportPackagesKorvath, the files checked, then
# a refused import of a folder. Only copies of the fixtures are read.
# Usage: automation_package_check.sh <quillon-cmd> <scratch folder> <placement fixture>
set -u
cmd=$1
work=$2
fixture=$3
fail() {
    echo "FAIL: $*" >&2
    "$cmd" --quit >/dev/null 2>&1
    exit 1
}
rm -rf "$work"
mkdir -p "$work/home/cfg" "$work/run" "$work/files"
cp "$fixture" "$work/files/protel.krvpnp"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM XDG_CONFIG_HOME XDG_DATA_HOME
export HOME="$work/home" KORVATH_HOME="$work/home/cfg" XDG_RUNTIME_DIR="$work/run"
export QUILLON_AUTOMATION_SOCKET="$work/run/quillon/automation.sock" QUILLON_AUTOMATION_IDLE=60

q() { "$cmd" "$@" 2>>"$work/client.err"; }
expect() { # expect <wanted> <member> [args...]
    local wanted=$1
    shift
    local got
    got=$(timeout 60 "$cmd" "$@" 2>>"$work/client.err")
    local status=$?
    [ "$got" = "$wanted" ] || fail "$*: '$got' (status $status), expected '$wanted'"
}

q NewJob >/dev/null || fail "the first call did not start the program"
# The header, one line per component, the Units and the library line.
rows=$(($(wc -l <"$work/files/protel.krvpnp") - 3))
expect True ImportComponents "$work/files/protel.krvpnp"
expect 0 LastErrorNumber
expect True ExportComponents "$work/files/out.krvpnp"
lines=$(wc -l <"$work/files/out.krvpnp")
# The header, the components, the Units, CultureName and library lines.
[ "$lines" -eq $((rows + 4)) ] || fail "ExportComponents wrote $lines lines for $rows components"
for ref in $(tail -n +2 "$work/files/protel.krvpnp" | head -n -2 | cut -f1); do
    grep -q "^$ref	" "$work/files/out.krvpnp" || fail "$ref is not in the export"
done
expect True ExportPackagesKorvath "$work/files/lib.krvpkg"
[ -s "$work/files/lib.krvpkg" ] || fail "no package file"
expect 0 LastErrorNumber

# A folder is never read as a placement file; the answer says so and the job keeps its parts.
mkdir "$work/files/folder.krvpnp"
expect False ImportComponents "$work/files/folder.krvpnp"
expect True ExportComponents "$work/files/again.krvpnp"
# The same rows (the last line names each export's own library file).
cmp -s <(head -n -1 "$work/files/out.krvpnp") <(head -n -1 "$work/files/again.krvpnp") ||
    fail "the refused import changed the job"

q --quit >/dev/null || fail "--quit"
echo "automation package check passed"
