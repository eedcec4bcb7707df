#!/usr/bin/env bash
# Runs clang-tidy with .clang-tidy (tests/.clang-tidy for the tests) over the
# program, the tests, the fuzzers and the benchmarks, using the default
# build's compile_commands.json (configured here when missing).  Lists each
# finding once, the warnings of the checks and every error (a file clang-tidy
# cannot parse is an error, not a pass), and exits 1 when there is any or
# when clang-tidy itself failed on a file.  QZ_JOBS bounds the parallel runs.
set -euo pipefail
cd "$(dirname "$0")/.."

[ -f build/compile_commands.json ] || cmake --preset default >/dev/null
# Generated sources (the stroke font) must exist before they are read.
cmake --build --preset default >/dev/null

status=0
output=$(run-clang-tidy -quiet -p build -j "${QZ_JOBS:-$(nproc)}" "$PWD/(src|tests|fuzz|bench)/" 2>&1) || status=$?
findings=$(echo "$output" | sed 's/\x1b\[[0-9;]*m//g' | grep -E '^/.*: (warning|error): ' | sed "s|^$PWD/||" |
    sort -u || true)
if [ -n "$findings" ]; then
    echo "$findings"
    echo "clang-tidy: $(echo "$findings" | wc -l) findings" >&2
    exit 1
fi
if [ "$status" -ne 0 ]; then
    # A failure without a diagnostic of a file (clang-tidy missing, a
    # compilation database it cannot read): its own words.
    echo "$output" | grep -vE '^(clang-tidy|[0-9]+ warnings? generated|Suppressed|Use -header-filter)' | tail -20
    echo "clang-tidy: failed (exit status $status)" >&2
    exit 1
fi
echo "clang-tidy: no findings"
