#!/usr/bin/env bash
# Installs what is missing, builds, and starts qz on FILE (or an example).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
qz_install
qz_build build -DQZ_BUILD_TESTS=OFF -DQZ_BUILD_BENCHMARKS=OFF
if [ $# -eq 0 ]; then
    cd examples
    exec ../build/qz RCLOWP.CKT
fi
exec build/qz "$@"
