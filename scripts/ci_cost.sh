#!/usr/bin/env bash
# Measures what CI pays for one run: a clean clone of HEAD, configured, built and tested as
# scripts/test.sh does, with the CPU time split into compile, link, the build's other steps and
# the tests, and the ten slowest tests.
#
#   bash scripts/ci_cost.sh [--cpus LIST] [--jobs N] [--warm] [--keep]
#
# --cpus 0,1  runs everything on those processors only (taskset), as on a two-core machine
# --jobs N    parallel build and test jobs (default: the number of processors used)
# --warm      uses the ordinary ccache; without it the build starts from an empty cache
# --keep      leaves the clone and its build folder in place (the path is printed)
#
# It installs nothing (run scripts/install-deps.sh --test first) and writes only below a new
# temporary folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cpus="" jobs="" warm=0 keep=0
while [ $# -gt 0 ]; do
    case "$1" in
        --cpus) cpus=$2; shift 2 ;;
        --jobs) jobs=$2; shift 2 ;;
        --warm) warm=1; shift ;;
        --keep) keep=1; shift ;;
        *) echo "usage: $0 [--cpus LIST] [--jobs N] [--warm] [--keep]" >&2; exit 2 ;;
    esac
done
run=()
if [ -n "$cpus" ]; then
    run=(taskset -c "$cpus")
    [ -n "$jobs" ] || jobs=$(taskset -c "$cpus" nproc)
fi
[ -n "$jobs" ] || jobs=$(nproc)

work=$(mktemp -d "${TMPDIR:-/tmp}/quillon-ci-cost.XXXXXX")
# Readable by others, as a checkout is: the automation check runs a server as another user.
chmod 755 "$work"
[ "$keep" = 1 ] || trap 'rm -rf "$work"' EXIT
# The tests read ../shared/testdata beside the source folder, as in CI.
ln -s "$(cd "$root/../shared" && pwd)" "$work/shared"
git clone -q --no-hardlinks "$root" "$work/main"
src=$work/main
log=$work/cpu.log
: > "$log"
export CCACHE_BASEDIR=$src CCACHE_NOHASHDIR=1 CCACHE_SLOPPINESS=pch_defines,time_macros CCACHE_INODECACHE=1
if [ "$warm" = 0 ]; then
    export CCACHE_DIR=$work/ccache
fi
launcher="$root/scripts/cpu_launcher.py"
seconds() { date +%s.%N; }

t0=$(seconds)
"${run[@]}" cmake -S "$src" -B "$src/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUILLON_BUILD_TESTS=ON -DQUILLON_TSAN=ON -DQUILLON_BUILD_BENCH=ON \
    "-DCMAKE_CXX_COMPILER_LAUNCHER=python3;$launcher;$log;compile;ccache" \
    "-DCMAKE_CXX_LINKER_LAUNCHER=python3;$launcher;$log;link" >/dev/null
t1=$(seconds)
"${run[@]}" python3 "$launcher" "$log" build cmake --build "$src/build" -j "$jobs" > "$work/build.log"
t2=$(seconds)
# The long tests first, as scripts/test.sh has them.
bash "$src/scripts/test_costs.sh" --seed "$src/build"
set +e
(cd "$src/build" && QT_QPA_PLATFORM=offscreen "${run[@]}" python3 "$launcher" "$log" test \
    ctest -j "$jobs" --timeout 600 > "$work/test.log" 2>&1)
status=$?
set -e
t3=$(seconds)

python3 - "$log" "$work/test.log" "$t0" "$t1" "$t2" "$t3" "$jobs" "${cpus:-all}" "$warm" <<'PY'
import re, sys
log, test_log, t0, t1, t2, t3, jobs, cpus, warm = sys.argv[1:]
t0, t1, t2, t3 = map(float, (t0, t1, t2, t3))
cpu = {}
count = {}
for line in open(log, encoding="utf-8"):
    kind, user, system, *_ = line.rstrip("\n").split("\t")
    cpu[kind] = cpu.get(kind, 0.0) + float(user) + float(system)
    count[kind] = count.get(kind, 0) + 1
minutes = lambda s: s / 60.0
compile_, link, build, test = (cpu.get(k, 0.0) for k in ("compile", "link", "build", "test"))
print(f"processors {cpus}, {jobs} jobs, {'warm' if warm == '1' else 'empty'} ccache")
print(f"wall: configure {t1 - t0:.0f} s, build {minutes(t2 - t1):.1f} min, "
      f"test {minutes(t3 - t2):.1f} min, all {minutes(t3 - t0):.1f} min")
print(f"CPU-minutes: compile {minutes(compile_):.1f} ({count.get('compile', 0)} files), "
      f"link {minutes(link):.1f} ({count.get('link', 0)} links), "
      f"other build steps {minutes(max(build - compile_ - link, 0.0)):.1f}, "
      f"test {minutes(test):.1f}")
text = open(test_log, encoding="utf-8", errors="replace").read()
times = re.findall(r"Test +#\d+: (\S+) \.+[^\n]*?([\d.]+) sec", text)
summary = re.search(r"\d+% tests passed, \d+ tests failed out of \d+", text)
print(summary.group(0) if summary else "no ctest summary")
# The failed tests by name, so that a failure is known after the clone is removed.
failed = text.split("The following tests FAILED:", 1)
if len(failed) == 2:
    print("failed:")
    for line in failed[1].splitlines():
        if re.match(r"\s+\d+ - ", line):
            print(" ", line.strip())
print("ten slowest tests:")
for name, sec in sorted(times, key=lambda t: -float(t[1]))[:10]:
    print(f"  {float(sec):8.1f} s  {name}")
PY
[ "$keep" = 1 ] && echo "kept: $work"
exit $status
