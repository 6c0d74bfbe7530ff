#!/usr/bin/env bash
# Saves pictures of velmora's playback window and of the download dialog its
# Save button opens over a simulated DVR: the day's file list, three files
# downloading (the bars half way), and a two-minute stretch recorded to VQ5.
# Everything runs in one process on Qt's offscreen platform with throw-away
# user folders; nothing is kept but the pictures.
#   scripts/screenshot-download.sh [folder]
set -euo pipefail
cd "$(dirname "$0")/.."

OUT=${1:-screenshots}
BIN=${BUILD_DIR:-build}/bin
[ -x "$BIN/velmora-download-pictures" ] || { echo "build velmora-download-pictures first (cmake --build build)" >&2; exit 1; }
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)

. scripts/lib/throwaway-session.sh

QT_QPA_PLATFORM=offscreen "$BIN/velmora-download-pictures" "$OUT" 2>/dev/null | grep -E '^(saved |box:|range:|file:)'

# Then velmora itself through its own buttons, up to the download's
# "Download Finished!" box (download-finished-box.png).
road_pictures 'VelmoraRoad.Playback*'
