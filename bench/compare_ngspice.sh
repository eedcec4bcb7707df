#!/usr/bin/env bash
# Sets "qz --csv" against ngspice's AC analysis of the same circuits and the
# same sweeps, measured side by side in one run: the median wall time, the
# median processor time (user + system) and the peak memory of each whole
# process, and their ratios.
#
#   bench/compare_ngspice.sh [BUILD_DIR]     (default build/, as ./test.sh)
#   RUNS=50 bench/compare_ngspice.sh         (timed runs of each command; 21)
#
# A benchmark, not a test: it prints figures and asserts nothing.
#
# The circuits come from make_dense_circuit: a 3-node RLC low-pass, a
# 12-node circuit with 6 lines, and a 32-node circuit with 16 lines of the
# engine benchmark's kind cut to the 100 lines a circuit file holds; each is
# swept over 91 and over 541 points from 1 kHz to 1 GHz.  ngspice runs the
# decks that the comparison test's converter makes of them.  For scale,
# ngspice also runs the benchmark's whole circuit (every node pair coupled),
# which is too long for a circuit file; qz's cost per point grows with the
# number of nodes and falls with the zeros its matrices keep.
#
# Timing: the commands take turns within each round, so that a change in the
# machine's load falls on all of them alike; run_measured times each whole
# process (wall clock, and the user and system time the kernel accounts to
# it, to the microsecond) and reports its peak resident set size.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
RUNS=${RUNS:-21}

cmake -S . -B "$BUILD" -G Ninja >/dev/null
cmake --build "$BUILD" --target qz make_dense_circuit run_measured >/dev/null
QZ=$(realpath "$BUILD/qz")
MAKER=$(realpath "$BUILD/bench/make_dense_circuit")
MEASURE=$(realpath "$BUILD/bench/run_measured")
command -v ngspice >/dev/null || { echo "ngspice is not installed" >&2; exit 1; }

WORK=$(mktemp -d "${TMPDIR:-/tmp}/qz-compare-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
mapfile -t CASES < <("$MAKER" "$WORK")
[ ${#CASES[@]} -gt 0 ] || { echo "make_dense_circuit failed" >&2; exit 1; }
cd "$WORK"

# The median of column c of a file of "wall cpu peak" lines.
median() {
    awk -v c="$2" '{ print $c }' "$1" | sort -n |
        awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
ms() { awk -v u="$1" 'BEGIN { printf "%.2f", u / 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }'; }

for i in "${!CASES[@]}"; do
    IFS='|' read -r label circuit deck data options <<<"${CASES[$i]}"
    read -r -a SWEEP <<<"$options"
    # Warm-up and check: both sides give the whole sweep and the same
    # amplitudes (ngspice's rows hold the frequency and the real and
    # imaginary parts of V(in), V(out)).
    "$QZ" --csv "$circuit" "${SWEEP[@]}" >"case$i.csv"
    ngspice -b -o "case$i.log" "$deck" >/dev/null 2>&1 </dev/null
    worst=$(awk -F'[ ,]+' 'NR == FNR { sub(/^ +/, ""); $0 = $0; amp[FNR] = sqrt($4 ^ 2 + $5 ^ 2) / sqrt($2 ^ 2 + $3 ^ 2); next }
                   FNR > 1 { d = $2 / amp[FNR - 1] - 1; if (d < 0) d = -d; if (d > worst) worst = d }
                   END { printf "%.1e", worst }' "$data" "case$i.csv")
    CHECK[$i]="rows: qz $(($(wc -l <"case$i.csv") - 1)), ngspice $(wc -l <"$data"); amplitudes agree within $worst"
    : >"qz$i.m"
    : >"one$i.m"
    : >"ng$i.m"
    for ((r = 0; r < RUNS; r++)); do
        "$MEASURE" qz.out "$QZ" --csv "$circuit" "${SWEEP[@]}" >>"qz$i.m"
        QZ_THREADS=1 "$MEASURE" qz.out "$QZ" --csv "$circuit" "${SWEEP[@]}" >>"one$i.m"
        "$MEASURE" ngspice.out ngspice -b -o "case$i.log" "$deck" >>"ng$i.m"
    done
done
: >bench.m
for ((r = 0; r < RUNS; r++)); do
    "$MEASURE" ngspice.out ngspice -b -o bench.log bench.cir >>bench.m
done

echo "qz --csv against ngspice -b (AC analysis), $RUNS runs each, taking turns; medians"
echo "threads of qz: as many as the sweep keeps busy, at most $(getconf _NPROCESSORS_ONLN) processors;" \
     "load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo
printf '%-28s | %-26s | %-26s | %-22s\n' "" "wall time (ms)" "processor time (ms)" "peak memory (kB)"
printf '%-28s | %8s %8s %8s | %8s %8s %8s | %7s %7s %6s\n' circuit qz ngspice ratio qz ngspice ratio qz ngspice ratio
for i in "${!CASES[@]}"; do
    IFS='|' read -r label circuit deck data options <<<"${CASES[$i]}"
    qw=$(median "qz$i.m" 1); nw=$(median "ng$i.m" 1)
    qc=$(median "qz$i.m" 2); nc=$(median "ng$i.m" 2)
    qm=$(median "qz$i.m" 3); nm=$(median "ng$i.m" 3)
    printf '%-28s | %8s %8s %8s | %8s %8s %8s | %7s %7s %6s\n' "$label" "$(ms "$qw")" "$(ms "$nw")" "$(ratio "$qw" "$nw")" \
        "$(ms "$qc")" "$(ms "$nc")" "$(ratio "$qc" "$nc")" "$qm" "$nm" "$(ratio "$qm" "$nm")"
done
echo
echo "qz with QZ_THREADS=1:"
for i in "${!CASES[@]}"; do
    IFS='|' read -r label circuit deck data options <<<"${CASES[$i]}"
    ow=$(median "one$i.m" 1); oc=$(median "one$i.m" 2); nw=$(median "ng$i.m" 1); nc=$(median "ng$i.m" 2)
    printf '%-28s | %8s %8s %8s | %8s %8s %8s |\n' "$label" "$(ms "$ow")" "$(ms "$nw")" "$(ratio "$ow" "$nw")" \
        "$(ms "$oc")" "$(ms "$nc")" "$(ratio "$oc" "$nc")"
done
echo
echo "ngspice on the engine benchmark's whole 32-node circuit (1152 components, 541 points):" \
     "wall $(ms "$(median bench.m 1)") ms, processor $(ms "$(median bench.m 2)") ms, peak $(median bench.m 3) kB"
echo
echo "checks:"
for i in "${!CASES[@]}"; do
    IFS='|' read -r label circuit deck data options <<<"${CASES[$i]}"
    printf '  %-28s %s\n' "$label" "${CHECK[$i]}"
done
