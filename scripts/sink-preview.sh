#!/usr/bin/env bash
# Saves a frame as the frame sink draws it (a doubled field with time stamp,
# DST mark, camera name and status text) for a person to look at.
#   scripts/sink-preview.sh [out.png]
set -euo pipefail
cd "$(dirname "$0")/.."
OUT=$(realpath -m "${1:-frame-sink.png}")
BIN=${BUILD_DIR:-build}/bin/dorvex_sink_tests
[ -x "$BIN" ] || { echo "build the tests first (scripts/test.sh or cmake --build build)" >&2; exit 1; }
VELMORA_SINK_PREVIEW=$OUT QT_QPA_PLATFORM=offscreen "$BIN" \
  --gtest_filter='FrameSink.StatusTextIsCentredInTheLargeFontAndDroppedWhenTooWide' >/dev/null
echo "saved $OUT"
