#!/usr/bin/env bash
# Saves pictures of the generation-4 alarm dialogs over a simulated DVR at
# API 7.00 (4 DI, 2 DO, 8 cameras, PTZ on cameras 2 and 5): the five tabs of
# the alarm configuration, the advanced step's e-mail, SMS, DO and motion
# layouts (the snapshot under the grid, and the cover of a PTZ camera), the
# DI x camera grid and the preset dialog.
#   scripts/screenshot-alarm-dialogs.sh [folder]
set -euo pipefail
cd "$(dirname "$0")/.."

OUT=${1:-screenshots}
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)
BIN=${BUILD_DIR:-build}/bin
[ -x "$BIN/remotesetup4_alarm_tests" ] || { echo "build remotesetup4_alarm_tests first" >&2; exit 1; }
VELMORA_ALARM_PICTURES=$OUT QT_QPA_PLATFORM=offscreen \
  "$BIN/remotesetup4_alarm_tests" --gtest_filter='AlarmDialogs.Pictures' >/dev/null
ls "$OUT"/alarm-*.png
