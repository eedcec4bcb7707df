#!/usr/bin/env bash
# Sets qz's tolerance analysis against ngspice's own Monte Carlo loop on the
# same circuit and sweep: 1,000 runs of the 32-node circuit with lines of
# bench/compare_ngspice.sh at 487 points (1 kHz to 1 GHz, 81 a decade),
# every resistor, capacitor and inductor at 5 % uniform.  Each side is
# timed as a whole process: the median wall time, processor time (user +
# system) and peak memory, and their ratios; qz also with one thread.
#
#   bench/compare_tolerance.sh [BUILD_DIR]     (default build/)
#   RUNS=5 MC_RUNS=1000 bench/compare_tolerance.sh
#
# A benchmark, not a test: it prints figures and asserts nothing.
#
# ngspice runs a .control loop of alter (each value from its nominal one
# times 1 + 0.05 sunif(0)) and ac, dropping each run's plot (destroy all) so
# that its memory stays that of one run; qz runs
# "--csv --tolerance --runs N" on the circuit with a tolerance of 5 on
# those lines, and writes its statistics.  The screen's M is the same
# analysis of 200 runs and its envelope (bench_tolerance times both).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
RUNS=${RUNS:-3}
MC_RUNS=${MC_RUNS:-1000}

cmake -S . -B "$BUILD" -G Ninja >/dev/null
cmake --build "$BUILD" --target qz make_dense_circuit run_measured >/dev/null
QZ=$(realpath "$BUILD/qz")
MAKER=$(realpath "$BUILD/bench/make_dense_circuit")
MEASURE=$(realpath "$BUILD/bench/run_measured")
command -v ngspice >/dev/null || { echo "ngspice is not installed" >&2; exit 1; }

WORK=$(mktemp -d "${TMPDIR:-/tmp}/qz-tolerance-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
"$MAKER" "$WORK" >/dev/null
cd "$WORK"
SWEEP=(--in 1 --out 32 --start 1k --stop 1G --points 487)

# The circuit with 5 % on every R, C and L line (their fourth field).
awk '{ sub(/\r$/, "") } /^[RCL]/ { $0 = $0 " 5" } { printf "%s\r\n", $0 }' DENSE.CKT >TOLERANT.CKT

# The deck: qz's own of the circuit, its analysis replaced by the loop.
"$QZ" --to-spice DENSE.CKT "${SWEEP[@]}" >dense.cir
{
    awk '/^\.ac|^\.print|^\.control|^\.end/ { exit } { print }' dense.cir
    echo ".control"
    echo "let run = 0"
    awk '/^[RCL]/ { printf "let n_%s = %s\n", tolower($1), $4 }' dense.cir
    echo "dowhile run < $MC_RUNS"
    awk '/^[RCL]/ { n = tolower($1); printf "  let v_%s = n_%s * (1 + 0.05 * sunif(0))\n  alter %s = $&v_%s\n", n, n, $1, n }' dense.cir
    echo "  ac dec 81 1000 1e9"
    echo "  destroy all"
    echo "  let run = run + 1"
    echo "end"
    echo "echo runs done: \$&run"
    echo ".endc"
    echo ".end"
} >mc.cir
ALTERED=$(grep -c '^  alter' mc.cir)

# The median of column c of a file of "wall cpu peak" lines.
median() {
    awk -v c="$2" '{ print $c }' "$1" | sort -n |
        awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
ms() { awk -v u="$1" 'BEGIN { printf "%.1f", u / 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.3f", a / b; else printf "-" }'; }

# A check first: both sides finish their runs.  (ngspice -b exits with 1
# when a deck prints nothing, as this one does not, so the loop's own count
# is read.)
"$QZ" --csv TOLERANT.CKT "${SWEEP[@]}" --tolerance --runs "$MC_RUNS" >qz.csv
ngspice -b mc.cir >ng.log 2>&1 </dev/null || true
grep -q "runs done: $MC_RUNS\b" ng.log || { echo "ngspice did not finish its runs:" >&2; tail ng.log >&2; exit 1; }

: >qz.m
: >one.m
: >ng.m
for ((r = 0; r < RUNS; r++)); do
    "$MEASURE" qz.out "$QZ" --csv TOLERANT.CKT "${SWEEP[@]}" --tolerance --runs "$MC_RUNS" >>qz.m
    QZ_THREADS=1 "$MEASURE" qz.out "$QZ" --csv TOLERANT.CKT "${SWEEP[@]}" --tolerance --runs "$MC_RUNS" >>one.m
    "$MEASURE" ng.out ngspice -b mc.cir >>ng.m || true
done

echo "tolerance analysis: $MC_RUNS runs of the 32-node circuit with 16 lines, 487 points," \
     "$ALTERED values at 5 %; $RUNS timed runs each, taking turns; medians"
echo "processors: $(getconf _NPROCESSORS_ONLN); load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo
printf '%-26s %12s %12s %12s\n' "" "wall (ms)" "cpu (ms)" "peak (kB)"
for side in qz one ng; do
    case $side in
        qz) label="qz, all processors" ;;
        one) label="qz, QZ_THREADS=1" ;;
        ng) label="ngspice 39 .control loop" ;;
    esac
    printf '%-26s %12s %12s %12s\n' "$label" "$(ms "$(median "$side.m" 1)")" "$(ms "$(median "$side.m" 2)")" \
        "$(median "$side.m" 3)"
done
echo
echo "qz / ngspice: wall $(ratio "$(median qz.m 1)" "$(median ng.m 1)")," \
     "processor $(ratio "$(median qz.m 2)" "$(median ng.m 2)");" \
     "one thread: wall $(ratio "$(median one.m 1)" "$(median ng.m 1)")," \
     "processor $(ratio "$(median one.m 2)" "$(median ng.m 2)")"
echo "ngspice per run: $(awk -v u="$(median ng.m 1)" -v n="$MC_RUNS" 'BEGIN { printf "%.2f", u / n / 1000 }') ms;" \
     "qz per run (processor): $(awk -v u="$(median qz.m 2)" -v n="$MC_RUNS" 'BEGIN { printf "%.2f", u / n / 1000 }') ms"
