#!/usr/bin/env bash
# Saves a sheet of every image filter run over an interlaced picture with
# moving objects, for a person to judge by eye.
#   scripts/filter-sheet.sh [out.png]
set -euo pipefail
cd "$(dirname "$0")/.."
OUT=$(realpath -m "${1:-filter-sheet.png}")
BIN=${BUILD_DIR:-build}/bin/image_op_tests
[ -x "$BIN" ] || { echo "build the tests first (scripts/test.sh or cmake --build build)" >&2; exit 1; }
VELMORA_FILTER_SHEET=$OUT QT_QPA_PLATFORM=offscreen "$BIN" --gtest_filter='FilterSheet.*' >/dev/null
echo "saved $OUT"
