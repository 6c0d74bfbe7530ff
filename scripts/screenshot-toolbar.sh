#!/usr/bin/env bash
# Saves pictures of velmora's main window at work on two simulated DVRs:
# its command bar, the preview of a camera chosen in the DVR tree, and the
# PTZ page of an enlarged camera. velmora and the DVR simulator run under
# their own Xvfb with throw-away user folders; the operator's clicks, keys
# and drags come from xdotool. Nothing is kept but the pictures.
#   scripts/screenshot-toolbar.sh [folder]
set -euo pipefail
cd "$(dirname "$0")/.."

OUT=${1:-screenshots}
BIN=${BUILD_DIR:-build}/bin
. scripts/lib/throwaway-session.sh
require_built velmora dvrsim
mkdir -p "$OUT"
. scripts/lib/simulated-profile.sh

read -r P1 P2 < <(free_ports 2)

cat > "$TMP/fleet.json" <<JSON
{"dvrs": [
  {"name": "Lobby", "port": $P1, "user": "admin", "password": "admin", "channels": 4},
  {"name": "Yard", "port": $P2, "user": "admin", "password": "admin", "channels": 4}
]}
JSON

{
  dvr_xml "Lobby" "$P1" "uuid-lobby" 1 4
  dvr_xml "Yard" "$P2" "uuid-yard" 1 4
} | autologin_profile

"$BIN/dvrsim" --config "$TMP/fleet.json" >/dev/null 2>&1 &
pids+=($!)

start_xvfb
click() { xdotool mousemove --sync "$1" "$2" click 1; sleep 0.5; }

"$BIN/velmora" >/dev/null 2>&1 &
pids+=($!)
# The profile manager counts six seconds down; then the devices connect.
for _ in $(seq 60); do
  xdotool search --name "CMS Main" >/dev/null 2>&1 && break
  sleep 0.5
done
sleep 4

# The window covers the 1280 x 1024 display: the tree's first node at the top
# right, the command bar at the bottom, right of the log pages.
TREE_X=1090 NODE_Y=89 ROW=19
click 1075 "$NODE_Y"                          # open "[1] Lobby"
click "$TREE_X" $((NODE_Y + 2 * ROW))         # its second camera: the preview
sleep 3
grab "$OUT/main-preview.png"

# Shift+1: four windows; the camera dragged into the first, then enlarged.
xdotool key shift+1
sleep 0.5
xdotool mousemove --sync "$TREE_X" $((NODE_Y + 2 * ROW)) mousedown 1
for step in 1 2 3 4 5 6 7 8; do
  xdotool mousemove --sync $((TREE_X - step * 100)) $((NODE_Y + 2 * ROW + step * 15))
  sleep 0.1
done
xdotool mousemove --sync 270 220 mouseup 1
sleep 2
xdotool mousemove --sync 270 220 click --repeat 2 1
sleep 3
grab "$OUT/main-ptz.png"
