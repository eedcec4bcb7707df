#!/usr/bin/env bash
# Installs what is missing, then checks qz: the formatting of the sources; a
# bounded fuzz run of the circuit check, of the circuit file reader with the
# dialogs' file names and of the SPICE deck reader; the whole test suite (the unit and screen tests,
# the comparison with ngspice, the end-to-end terminal tests) in the default
# build; clang-tidy over that build's compilation database; the Debian
# package, built, installed, run and removed; and the suite again in a Debug
# build with AddressSanitizer and UndefinedBehaviorSanitizer, where the
# asserts run too.  The presets are in CMakePresets.json; QZ_FUZZ_SECONDS
# bounds each fuzz run.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
qz_install

echo "== format"
scripts/check_format.sh

fuzz/run.sh

echo "== default build"
qz_build default
ctest --preset default -j"$(nproc)"

echo "== clang-tidy"
scripts/check_tidy.sh

echo "== Debian package: build, install, run, remove"
scripts/package_test.sh build

echo "== Debug build with AddressSanitizer and UndefinedBehaviorSanitizer"
qz_build sanitize
ctest --preset sanitize -j"$(nproc)"
