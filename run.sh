#!/usr/bin/env bash
# Installs what is missing, builds, and starts qz on FILE (or an example).
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
(
    cd "$root"
    source scripts/setup.sh
    qz_install
    qz_build default qz
)
if [ $# -eq 0 ]; then
    cd "$root/examples"
    exec ../build/qz RCLOWP.CKT
fi
# FILE is named from where the user stands, so qz starts there too.
exec "$root/build/qz" "$@"
