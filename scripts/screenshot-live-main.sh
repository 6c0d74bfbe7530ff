#!/usr/bin/env bash
# Saves pictures of velmora's main window showing live video of simulated
# DVRs: the sample profile's default view (16 cameras of one DVR), then one
# window enlarged by a double click. velmora, the simulator and Xvfb run with
# throw-away user folders; nothing is kept but the pictures.
#   scripts/screenshot-live-main.sh [folder]
set -euo pipefail
cd "$(dirname "$0")/.."

OUT=${1:-screenshots}
BIN=${BUILD_DIR:-build}/bin
. scripts/lib/throwaway-session.sh
require_built velmora dvrsim velmora-sample-profile
require_tools Xvfb xdotool ffmpeg
mkdir -p "$OUT"

# A free port, taken on each DVR's own loopback address.
PORT=$(python3 -c '
import socket
s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat > "$TMP/fleet.json" <<JSON
{"dvrs": [
  {"name": "Lobby", "address": "127.0.0.1", "port": $PORT, "user": "admin", "password": "admin",
   "api_version": "7.43", "channels": 16, "voice_port": 0},
  {"name": "Warehouse", "address": "127.0.0.2", "port": $PORT, "user": "admin", "password": "admin",
   "api_version": "1.31", "channels": 4, "voice_port": 0},
  {"name": "Gate", "address": "127.0.0.3", "port": $PORT, "user": "admin", "password": "admin",
   "api_version": "5.61", "channels": 8, "voice_port": 0}
]}
JSON

"$BIN/dvrsim" --config "$TMP/fleet.json" >/dev/null 2>&1 &
pids+=($!)
"$BIN/velmora-sample-profile" --simulator "$TMP/fleet.json" >/dev/null

start_xvfb

"$BIN/velmora" >/dev/null 2>&1 &
pids+=($!)
# The profile manager counts six seconds down before it opens the profile;
# the default view follows once every DVR has connected.
sleep 16
grab "$OUT/live-main-16.png"

# The grid starts at (10, 10) and is 1280 - 232 wide, 1024 - 173 high: the
# first window of 16 lies around its first eighth.
X=$((10 + (1280 - 232) / 8))
Y=$((10 + (1024 - 173) / 8))
xdotool mousemove "$X" "$Y" click 1 sleep 0.3 click --repeat 2 --delay 60 1
sleep 3
grab "$OUT/live-main-enlarged.png"
