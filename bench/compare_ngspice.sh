#!/usr/bin/env bash
# Sets the whole-process time of "qz --csv" against ngspice's on the same
# 32-node circuit with 16 lines and the same 541-point sweep, measured side by
# side in one run, and reports the peak memory of qz --csv.
#
#   bench/compare_ngspice.sh [BUILD_DIR]     (default build/, as ./test.sh)
#   RUNS=50 bench/compare_ngspice.sh         (timed runs of each command; 30)
#
# A benchmark, not a test: it prints figures and asserts nothing.
#
# The circuit is DENSE.CKT from make_dense_circuit: the engine benchmark's
# circuit cut to the 100 lines a circuit file holds.  ngspice runs the deck
# that the comparison test's converter makes of it (dense.cir).  For scale,
# ngspice also runs the benchmark's whole circuit (bench.cir, every node pair
# coupled), which is too long for a circuit file; qz's cost per point does
# not depend on how many couplings there are, only on the number of nodes,
# because it always factors the full minors.
#
# Timing: the commands take turns within each round, so that a change in the
# machine's load falls on all of them alike; each run is timed with bash's
# EPOCHREALTIME (which starts no process, unlike date), or date +%s%N
# before bash 5.  Peak memory: the maximum resident set size from GNU time
# (/usr/bin/time, Debian package "time").
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
RUNS=${RUNS:-30}

cmake -S . -B "$BUILD" -G Ninja >/dev/null
cmake --build "$BUILD" --target qz make_dense_circuit >/dev/null
QZ=$(realpath "$BUILD/qz")
MAKER=$(realpath "$BUILD/bench/make_dense_circuit")
command -v ngspice >/dev/null || { echo "ngspice is not installed" >&2; exit 1; }

WORK=$(mktemp -d "${TMPDIR:-/tmp}/qz-compare-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
read -r -a SWEEP < <("$MAKER" "$WORK")
[ ${#SWEEP[@]} -gt 0 ] || { echo "make_dense_circuit failed" >&2; exit 1; }
cd "$WORK"

# NOW := microseconds since the epoch, without starting a process where bash
# can tell the time itself (a command substitution would fork a subshell).
stamp() {
    if [ -n "${EPOCHREALTIME:-}" ]; then
        local t=${EPOCHREALTIME/[.,]/}
        NOW=$((10#$t))
    else
        NOW=$(($(date +%s%N) / 1000))
    fi
}

run_qz() { "$QZ" --csv DENSE.CKT "${SWEEP[@]}" >qz.csv; }
run_qz_single() { QZ_THREADS=1 "$QZ" --csv DENSE.CKT "${SWEEP[@]}" >qz1.csv; }
run_ngspice() { ngspice -b -o dense.log dense.cir >/dev/null 2>&1 </dev/null; }
run_ngspice_bench() { ngspice -b -o bench.log bench.cir >/dev/null 2>&1 </dev/null; }
COMMANDS=(run_qz run_qz_single run_ngspice run_ngspice_bench)
LABELS=("qz --csv DENSE.CKT" "qz --csv, QZ_THREADS=1" "ngspice -b dense.cir" "ngspice -b bench.cir (whole benchmark circuit)")

# One warm-up run of each, which also checks that each gives the whole sweep.
for c in "${COMMANDS[@]}"; do "$c"; done
echo "sweep: ${SWEEP[*]}"
echo "rows: qz $(($(wc -l <qz.csv) - 1)), qz single-threaded $(($(wc -l <qz1.csv) - 1)), ngspice $(wc -l <dense.data), ngspice on bench.cir $(wc -l <bench.data)"
# Both sides did the same work: the amplitudes agree row by row (ngspice's
# rows hold the frequency and the real and imaginary parts of V(in), V(out)).
awk -F'[ ,]+' 'NR == FNR { sub(/^ +/, ""); $0 = $0; amp[FNR] = sqrt($4 ^ 2 + $5 ^ 2) / sqrt($2 ^ 2 + $3 ^ 2); next }
               FNR > 1 { d = $2 / amp[FNR - 1] - 1; if (d < 0) d = -d; if (d > worst) worst = d }
               END { printf "largest relative difference of the amplitudes, qz against ngspice: %.1e\n", worst }' \
    dense.data qz.csv

declare -A TIMES
for ((r = 0; r < RUNS; r++)); do
    for c in "${COMMANDS[@]}"; do
        stamp
        t0=$NOW
        "$c"
        stamp
        TIMES[$c]+="$((NOW - t0)) "
    done
done

# "min median mean" in milliseconds of the microsecond figures given.
summary() {
    tr ' ' '\n' | sed '/^$/d' | sort -n |
        awk '{ v[NR] = $1; s += $1 } END {
                 m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
                 printf "%.2f %.2f %.2f\n", v[1] / 1000, m / 1000, s / NR / 1000 }'
}

echo
echo "whole-process wall time, $RUNS runs each, taking turns (ms):"
printf '  %-48s %8s %8s %8s\n' command min median mean
declare -A MEDIAN MINIMUM
for i in "${!COMMANDS[@]}"; do
    c=${COMMANDS[$i]}
    read -r lo med mean < <(echo "${TIMES[$c]}" | summary)
    MEDIAN[$c]=$med
    MINIMUM[$c]=$lo
    printf '  %-48s %8s %8s %8s\n' "${LABELS[$i]}" "$lo" "$med" "$mean"
done
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
echo
echo "qz / ngspice on DENSE.CKT: median $(ratio "${MEDIAN[run_qz]}" "${MEDIAN[run_ngspice]}")," \
     "min $(ratio "${MINIMUM[run_qz]}" "${MINIMUM[run_ngspice]}") (target: at most 0.5)"
echo "qz single-threaded / ngspice: median $(ratio "${MEDIAN[run_qz_single]}" "${MEDIAN[run_ngspice]}")"
echo "qz / ngspice on the whole benchmark circuit: median $(ratio "${MEDIAN[run_qz]}" "${MEDIAN[run_ngspice_bench]}")"
echo "sweep threads of qz: ${QZ_THREADS:-$(getconf _NPROCESSORS_ONLN)} (one per processor unless QZ_THREADS is set)," \
     "load average $(cut -d' ' -f1-3 /proc/loadavg)"

echo
if [ -x /usr/bin/time ]; then
    peak() { /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ { print $2 }'; }
    echo "peak resident set size (kB; target for qz --csv: under 10 MB = 10240 kB):"
    echo "  qz --csv DENSE.CKT              $(peak "$QZ" --csv DENSE.CKT "${SWEEP[@]}")"
    echo "  qz --csv, QZ_THREADS=1          $(QZ_THREADS=1 peak "$QZ" --csv DENSE.CKT "${SWEEP[@]}")"
    echo "  qz --csv, QZ_THREADS=64 (most)  $(QZ_THREADS=64 peak "$QZ" --csv DENSE.CKT "${SWEEP[@]}")"
    echo "  ngspice -b dense.cir            $(peak ngspice -b -o dense.log dense.cir)"
else
    echo "peak memory: /usr/bin/time is missing (Debian package \"time\")"
fi
