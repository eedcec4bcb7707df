#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite: the unit
# and screen tests, the comparison with ngspice, the end-to-end terminal
# tests, and a bounded fuzz run of the circuit check and of the circuit file
# reader with the dialogs' file names.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
qz_install
qz_build build
fuzz/run.sh
ctest --test-dir build --output-on-failure -j"$(nproc)"
