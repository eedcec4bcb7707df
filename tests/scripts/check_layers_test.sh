#!/usr/bin/env bash
# scripts/check_layers.sh on a copy of the tree with one fault put in at a
# time: each must fail the check with its own line, and the copy as it is
# must pass.  Usage: check_layers_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# A fresh copy of what the check reads: src/ and the map.
fresh_copy() {
    rm -rf "$scratch/tree"
    mkdir -p "$scratch/tree/docs"
    cp -r "$source_dir/src" "$scratch/tree/src"
    cp "$source_dir/docs/architecture.md" "$scratch/tree/docs/"
}

# expect_fault LABEL EXPECTED_LINE: the check fails on the copy and names it.
expect_fault() {
    local output status=0
    output=$("$source_dir/scripts/check_layers.sh" "$scratch/tree" 2>&1) || status=$?
    if [ "$status" -ne 1 ] || ! grep -qF -- "$2" <<<"$output"; then
        echo "FAIL: $1: expected exit 1 with \"$2\", got exit $status:"
        echo "$output"
        failures=$((failures + 1))
    fi
}

# add_line FILE LINE: puts an include after the file's own header.
add_line() {
    sed -i "0,/^#include/s||$2\n#include|" "$scratch/tree/$1"
}

fresh_copy
if ! "$source_dir/scripts/check_layers.sh" "$scratch/tree" >/dev/null; then
    echo "FAIL: the tree as it is does not pass"
    failures=$((failures + 1))
fi

cases=(
    "circuit/circuit_text.cpp|#include \"platform/console/screen.h\"|circuit includes platform/console/screen.h of platform/console, which its rule does not name"
    "circuit/circuit_text.cpp|#include <csignal>|src/circuit/circuit_text.cpp: only platform/ includes system and library headers: #include <csignal>"
    "analysis/sweep.cpp|#include \"output/plot.h\"|analysis includes output/plot.h of output"
    "shell/batch.cpp|#include <unistd.h>|src/shell/batch.cpp: only platform/ includes system and library headers: #include <unistd.h>"
    "ui/console_helpers.cpp|#include <sys/stat.h>|only platform/ includes system and library headers: #include <sys/stat.h>"
    "analysis/sweep.cpp|#include <thread>|only platform/ includes system and library headers: #include <thread>"
    "files/list_file.cpp|  #  include <filesystem>|only platform/ includes system and library headers"
    "editor/line_editor.cpp|#include \"line_editor.h\"|includes line_editor.h of no folder with a rule"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r file line expected <<<"$entry"
    fresh_copy
    add_line "src/$file" "$line"
    expect_fault "$line in $file" "$expected"
done

fresh_copy
mkdir -p "$scratch/tree/src/extra"
echo '#pragma once' >"$scratch/tree/src/extra/extra.h"
expect_fault "a folder without a rule" "src/extra: the folder has no rule"

fresh_copy
sed -i 's/^analysis          -> params, circuit$/analysis          -> params, circuit, shell/' "$scratch/tree/docs/architecture.md"
expect_fault "rules that go round" "the rules go round in a circle"

fresh_copy
sed -i '/<!-- include rules: begin -->/d' "$scratch/tree/docs/architecture.md"
expect_fault "a map without its rules" "no include rules between"

if [ "$failures" -gt 0 ]; then
    echo "check_layers_test: $failures failures"
    exit 1
fi
echo "check_layers_test: every fault is found"
