#!/usr/bin/env bash
# Builds the circuit-check fuzzer with clang (AddressSanitizer, UBSan,
# libFuzzer) and runs it for a bounded time on a copy of the seed corpus.
# Exits non-zero when the fuzzer finds a crash; the input that caused it is
# left in build-fuzz/fuzz-artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-fuzz
cmake -S . -B "$build" -G Ninja \
    -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQZ_BUILD_FUZZERS=ON -DQZ_SANITIZE=ON -DQZ_WERROR=ON \
    -DQZ_BUILD_TESTS=OFF -DQZ_BUILD_BENCHMARKS=OFF
cmake --build "$build" --target circuit_fuzzer

corpus="$build/fuzz-corpus"
artifacts="$build/fuzz-artifacts"
rm -rf "$corpus"
mkdir -p "$corpus" "$artifacts"
cp fuzz/corpus/* "$corpus"/

# The fuzzer reports every new input; its log is kept, and only a summary
# (or, after a crash, the report) is shown.
log="$build/fuzz.log"
seconds=${QZ_FUZZ_SECONDS:-60}
echo "Fuzzing the circuit check for ${seconds} s (log: $log)"
if ! "$build/fuzz/circuit_fuzzer" \
    -max_total_time="$seconds" -max_len=8192 -timeout=10 \
    -artifact_prefix="$artifacts/" -print_final_stats=1 \
    "$corpus" >"$log" 2>&1; then
    tail -n 80 "$log"
    echo "fuzz: the circuit fuzzer failed; the input is in $artifacts/" >&2
    exit 1
fi
grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$log" || true
