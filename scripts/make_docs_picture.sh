#!/usr/bin/env bash
# Makes the README's picture, docs/plot.png, with qz's own batch plot of the
# LC ladder example: from 10 kHz to 10 MHz with the most points, and a level
# axis of 120 dB so that the stop band stays on the picture.  A test makes it
# again and compares it byte for byte, so change the picture only here.
#
#   scripts/make_docs_picture.sh [QZ [OUT]]    (default: build/qz docs/plot.png in the tree)
#
# It runs from the top of the tree, so the plot's file line reads
# examples/LCLADDER.CKT wherever it is called from.
set -euo pipefail
ROOT=$(realpath "$(dirname "$0")/..")
QZ=$(realpath "${1:-$ROOT/build/qz}")
OUT=$(realpath -m "${2:-$ROOT/docs/plot.png}")
cd "$ROOT"
"$QZ" --plot examples/LCLADDER.CKT --png "$OUT" \
    --start 10k --stop 10M --points 541 --level-range 120
