#!/usr/bin/env bash
# Installs what is missing, builds, and runs the program's main job on the bundled sample:
# the unattended /makebmp run turns examples/sample_top.gbr into build/sample_top.bmp at 1000 dpi
# and writes its report (build/sample_top.txt) beside it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" -DQUILLON_BUILD_TESTS=OFF
cd "$root"
./build/quillon --version
params="$root/build/sample_top.params"
cat > "$params" <<PARAMS
Gerber=$root/examples/sample_top.gbr
output=$root/build/sample_top.bmp
dpi=1000
PARAMS
./build/quillon /makebmp "$params"
cat "$root/build/sample_top.txt"
echo
