#!/usr/bin/env bash
# Saves pictures of the playback window's tools at work on a simulated DVR:
# the camera selection with the strips of an hour, the event query with the
# DVR's log of a day, and the alarm popup with a few alarms. The test opener
# (build/bin/playback_window_opener) opens the window as the main window
# does, chooses the cameras with the camera button, plays, opens the event
# query and runs it, then fills a throw-away event database for the popup.
# The operator's roads then picture the event query and the popup again as
# velmora opens them through its own buttons.
# Everything runs under its own Xvfb with throw-away user folders; nothing
# is kept but the pictures.
#   scripts/screenshot-playback-tools.sh [folder]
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

mkdir -p "$TMP/events"
"$BIN/playback_window_opener" "$PORT" --dvr 0 --request 24 3 9 --day 2024-03-08 --cameras 0,1,2,4 \
  --hour 12 --minute 20 --seconds-1x 2 --seconds-8x 1 \
  --selcam-picture "$OUT/playback-camera-selection.png" --event-query-picture "$OUT/playback-event-query.png" \
  --popup-picture "$OUT/alarm-popup.png" --popup-folder "$TMP/events" >/dev/null
echo "saved $OUT/playback-camera-selection.png, $OUT/playback-event-query.png and $OUT/alarm-popup.png"

# Then velmora itself through its own buttons: the event query opened from
# the playback window and run on the DVR's log (event-query-grid.png), and the
# alarm popup brought up by a camera's motion (alarm-popup.png, over the
# in-process one above).
road_pictures 'VelmoraRoad.TheEventQuery*:VelmoraRoad.MotionOnACamera*'
