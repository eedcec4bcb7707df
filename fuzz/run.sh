#!/usr/bin/env bash
# Builds the fuzzers with clang (AddressSanitizer, UBSan, libFuzzer) and runs
# each for a bounded time on a copy of its seed corpus: the circuit check,
# the circuit file reader with the file names of the dialogs, and the SPICE
# deck reader (for two thirds of the time of the others).  The seeds
# include the inputs of earlier findings, which run first.  Exits non-zero
# when a fuzzer finds a crash; the input that caused it is left in
# build-fuzz/fuzz-artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."

# Absolute: the file fuzzer works in a scratch directory of its own.
build="$PWD/build-fuzz"
# The fuzz preset's build directory (CMakePresets.json).
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"
seconds=${QZ_FUZZ_SECONDS:-45}

# fuzz NAME SEEDS WHAT [SECONDS]: the fuzzer reports every new input; its log
# is kept, and only a summary (or, after a crash, the report) is shown.
fuzz() {
    local name=$1 seeds=$2 what=$3 seconds=${4:-$seconds}
    local corpus="$build/$name-corpus" log="$build/$name.log"
    rm -rf "$corpus"
    mkdir -p "$corpus"
    cp "$seeds"/* "$corpus"/
    echo "Fuzzing $what for ${seconds} s (log: $log)"
    if ! "$build/fuzz/$name" \
        -max_total_time="$seconds" -max_len=8192 -timeout=10 \
        -artifact_prefix="$artifacts/" -print_final_stats=1 \
        "$corpus" >"$log" 2>&1; then
        tail -n 80 "$log"
        echo "fuzz: $name failed; the input is in $artifacts/" >&2
        exit 1
    fi
    grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$log" || true
}

fuzz circuit_fuzzer fuzz/corpus "the circuit check"
fuzz files_fuzzer fuzz/files_corpus "the circuit file reader and the dialogs' file names"
fuzz spice_fuzzer fuzz/spice_corpus "the SPICE deck reader" $((seconds * 2 / 3))
