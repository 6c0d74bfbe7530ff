#!/usr/bin/env bash
# Saves a picture of velmora's playback window at work on a simulated DVR:
# the calendar of recorded days, the hour tree, four cameras playing and
# their minute strips. The window is opened as the main window opens it,
# by the test opener (build/bin/playback_window_opener), which then picks
# the 8th in the calendar, four cameras, 12:00 in the hour tree and minute
# 20, and plays at 1.0x and at 8.0x. The opener and the simulator run under
# their own Xvfb with throw-away user folders; nothing is kept but the
# picture.
#   scripts/screenshot-playback.sh [folder]
set -euo pipefail
cd "$(dirname "$0")/.."

BIN=${BUILD_DIR:-build}/bin
. scripts/lib/throwaway-session.sh
. scripts/lib/simulated-profile.sh
require_built playback_window_opener dvrsim
OUT=${1:-screenshots}
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)

start_playback_dvr

start_xvfb
sleep 1

"$BIN/playback_window_opener" "$PORT" --dvr 0 --request 24 3 9 --day 2024-03-08 --cameras 0,1,2,4 \
  --hour 12 --minute 20 --seconds-1x 4 --seconds-8x 3 --snapshot "$OUT/playback.png" >/dev/null
echo "saved $OUT/playback.png"

# Then velmora itself through its own buttons: Playback, a day, an hour, play,
# split 4 and 8x (playback-8x-after-split.png) and a download's box
# (download-finished-box.png).
road_pictures 'VelmoraRoad.Playback*'
