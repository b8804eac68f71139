#!/usr/bin/env bash
# Installs what is missing, builds, and runs the program's main job on the bundled sample.
# Until the readers exist the job is to start the program (offscreen when there is no display)
# and show its version.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" -DQUILLON_BUILD_TESTS=OFF
cd "$root"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-$([ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && echo xcb || echo offscreen)}
test -f examples/sample_top.gbr
./build/quillon --version
