#!/usr/bin/env bash
# Saves pictures of the main window's lower panel while its DVRs report
# events: the event list, the connection status, the DVR status, the channel
# status and the connection log, one picture per tab. velmora and the DVR
# simulator run under their own Xvfb with throw-away user folders; the
# simulator's admin port plays motion, lost signals, inputs, a DVR warning
# and a dropped flow. Nothing is kept but the pictures.
#   scripts/screenshot-status.sh [folder]
set -euo pipefail
cd "$(dirname "$0")/.."

OUT=${1:-screenshots}
BIN=${BUILD_DIR:-build}/bin
. scripts/lib/throwaway-session.sh
require_built velmora dvrsim
require_tools xdotool ffmpeg Xvfb curl
mkdir -p "$OUT"

. scripts/lib/simulated-profile.sh
read -r P1 P2 ADMIN < <(free_ports 3)

cat > "$TMP/fleet.json" <<JSON
{"admin_port": $ADMIN, "dvrs": [
  {"name": "Lobby", "port": $P1, "user": "admin", "password": "admin", "channels": 8},
  {"name": "Gate", "port": $P2, "user": "admin", "password": "admin", "channels": 4}
]}
JSON

{
  # Motion logged and switched on for every camera.
  dvr_xml "Lobby" "$P1" "uuid-lobby" 1 8 7 1
  dvr_xml "Gate" "$P2" "uuid-gate" 1 4 7 1
} | autologin_profile

"$BIN/dvrsim" --config "$TMP/fleet.json" >/dev/null 2>&1 &
pids+=($!)

start_xvfb

live() {  # dvr action json
  curl -s -o /dev/null -X POST "http://127.0.0.1:$ADMIN/dvrs/$1/live/$2" -d "$3"
}
# The lower panel: the log pages below the video grid.
screen() { ffmpeg -loglevel error -y -f x11grab -video_size 1280x1024 -i "$DISPLAY" -frames:v 1 "$1"; }
grab() {
  ffmpeg -loglevel error -y -f x11grab -video_size 1280x1024 -i "$DISPLAY" -frames:v 1 \
    -vf "crop=800:153:4:871" "$1"
  echo "saved $1"
}
tab() {  # x of the tab's caption
  xdotool mousemove "$1" 883 click 1
  sleep 1
}

"$BIN/velmora" >/dev/null 2>&1 &
pids+=($!)
# Six seconds of the profile manager's countdown, then the devices connect.
sleep 12
# Every camera of the first DVR into the video grid: "Add all" of its node's
# menu in the DVR tree.
xdotool mousemove 1110 90 click 3
sleep 1
xdotool key Down key Down key Return
sleep 2

for c in 0 2 5; do live 0 status "{\"camera\": $c, \"word\": 48}"; sleep 0.3; done
live 0 status '{"camera": 3, "word": 17}'
live 1 dido '{"word": 327680}'
live 0 text '{"log_type": 1, "source": 4, "content": "Disk 1 full"}'
sleep 0.5
live 0 status '{"camera": 2, "word": 16}'
live 1 drop '{}'
sleep 3

screen "$OUT/status-window.png"
grab "$OUT/status-dvr-events.png"
tab 171
grab "$OUT/status-connecting.png"
tab 285
grab "$OUT/status-dvrs.png"
tab 389
grab "$OUT/status-channels.png"
tab 504
grab "$OUT/status-connect-log.png"
