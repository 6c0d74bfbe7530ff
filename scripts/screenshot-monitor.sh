#!/usr/bin/env bash
# Saves pictures of velmora on two screens with live video of simulated DVRs:
# the main window on the first (the sample profile's default view, 16
# cameras of one DVR) and the monitor window on the second (the same view's
# layout there: the last DVR's cameras and one camera both screens show),
# then the monitor window in automatic events-to-zoom after motion on
# several cameras, with its event list.
# velmora, the simulator and an Xvfb of two screens run with throw-away user
# folders; nothing is kept but the pictures.
#   scripts/screenshot-monitor.sh [folder]
set -euo pipefail
cd "$(dirname "$0")/.."

OUT=${1:-screenshots}
BIN=${BUILD_DIR:-build}/bin
. scripts/lib/throwaway-session.sh
. scripts/lib/simulated-profile.sh
require_built velmora dvrsim velmora-sample-profile
require_tools Xvfb ffmpeg xdotool curl
mkdir -p "$OUT"

# Free ports: the DVRs' (taken on each DVR's own loopback address) and the
# simulator's admin port.
read -r PORT ADMIN < <(free_ports 2)
cat > "$TMP/fleet.json" <<JSON
{"admin_port": $ADMIN, "dvrs": [
  {"name": "Lobby", "address": "127.0.0.1", "port": $PORT, "user": "admin", "password": "admin",
   "api_version": "7.43", "channels": 16, "voice_port": 0},
  {"name": "Gate", "address": "127.0.0.2", "port": $PORT, "user": "admin", "password": "admin",
   "api_version": "7.43", "channels": 8, "voice_port": 0}
]}
JSON

"$BIN/dvrsim" --config "$TMP/fleet.json" >/dev/null 2>&1 &
pids+=($!)
"$BIN/velmora-sample-profile" --simulator "$TMP/fleet.json" --monitor-screen >/dev/null

# Further screens are used only with this setting (nothing in velmora
# writes it).
mkdir -p "$XDG_CONFIG_HOME/Velmora"
printf '[HKEY_CURRENT_USER\\SOFTWARE\\DVR\\DVR\\Velmora200]\n"EnableMultiscreen"="Y"\n' \
  > "$XDG_CONFIG_HOME/Velmora/settings.ini"

coproc XVFB {
  exec Xvfb -displayfd 1 -screen 0 1280x1024x24 -screen 1 1280x1024x24 -nolisten tcp 2>/dev/null
}
pids+=("$XVFB_PID")
read -r DISPLAY_NUMBER <&"${XVFB[0]}"
export DISPLAY=:$DISPLAY_NUMBER.0 QT_QPA_PLATFORM=xcb

grab() {  # screen file
  ffmpeg -loglevel error -y -f x11grab -video_size 1280x1024 -i ":$DISPLAY_NUMBER.$1" -frames:v 1 "$2"
  echo "saved $2"
}

"$BIN/velmora" >/dev/null 2>&1 &
pids+=($!)
# The profile manager counts six seconds down before it opens the profile;
# the default view follows once every DVR has connected.
sleep 16
grab 0 "$OUT/monitor-main-screen.png"
grab 1 "$OUT/monitor-second-screen.png"

# Again with the monitor screen's view in automatic events-to-zoom: motion
# on three cameras of the Gate, one after another, calls them up there.
kill "${pids[-1]}"
sleep 2
rm -rf "$XDG_DATA_HOME/Velmora"
"$BIN/velmora-sample-profile" --simulator "$TMP/fleet.json" --monitor-screen --events-to-zoom >/dev/null
"$BIN/velmora" >/dev/null 2>&1 &
pids+=($!)
sleep 16
for c in 1 4 6; do
  curl -s -o /dev/null -X POST "http://127.0.0.1:$ADMIN/dvrs/1/live/status" -d "{\"camera\": $c, \"word\": 48}"
  sleep 1.5
done
sleep 3
grab 1 "$OUT/monitor-events-to-zoom.png"

# Then velmora on one X screen over two monitors (Xorg's dummy driver and
# xrandr --setmonitor): the monitor window on the second monitor after a
# camera was dragged into it (monitor-window-on-the-second-monitor.png).
road_pictures 'VelmoraTwoMonitorRoad.*'
