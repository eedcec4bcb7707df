#!/usr/bin/env bash
# Runs clang-tidy with .clang-tidy (tests/.clang-tidy for the tests) over the
# program, the tests, the fuzzers and the benchmarks, using the default
# build's compile_commands.json (configured here when missing).  Lists each
# finding once and exits 1 when there is any.
set -euo pipefail
cd "$(dirname "$0")/.."

[ -f build/compile_commands.json ] || cmake --preset default >/dev/null
# Generated sources (the stroke font) must exist before they are read.
cmake --build --preset default >/dev/null

findings=$(run-clang-tidy -quiet -p build -j "$(nproc)" "$PWD/(src|tests|fuzz|bench)/" 2>/dev/null |
    sed 's/\x1b\[[0-9;]*m//g' | grep -E '^/.*: warning: ' | sed "s|^$PWD/||" | sort -u || true)
if [ -n "$findings" ]; then
    echo "$findings"
    echo "clang-tidy: $(echo "$findings" | wc -l) findings" >&2
    exit 1
fi
echo "clang-tidy: no findings"
