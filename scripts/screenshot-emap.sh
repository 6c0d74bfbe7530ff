#!/usr/bin/env bash
# Saves two pictures, a second apart, of velmora's e-map viewer on simulated
# DVRs: a profile whose emap.xml (written here) has two maps, cameras, an
# input, an output and a link on a picture made by ffmpeg; the profile opens
# by auto-login, "Emap" is pressed, and one camera reports motion through the
# simulator's admin port, so the two pictures show both colours of its
# blinking mark; then the e-map road pictures a camera's window opened from
# its icon. velmora and the simulator run under their own Xvfb with
# throw-away user folders; nothing is kept but the pictures.
#   scripts/screenshot-emap.sh [folder]
set -euo pipefail
cd "$(dirname "$0")/.."

OUT=${1:-screenshots}
BIN=${BUILD_DIR:-build}/bin
. scripts/lib/throwaway-session.sh
require_built velmora dvrsim
require_tools Xvfb xdotool ffmpeg python3 curl
mkdir -p "$OUT"
. scripts/lib/simulated-profile.sh

# Free loopback ports for the two simulated DVRs and the admin port.
read -r P1 P2 ADMIN < <(free_ports 3)

cat > "$TMP/fleet.json" <<JSON
{"admin_port": $ADMIN, "dvrs": [
  {"name": "Lobby", "port": $P1, "user": "admin", "password": "admin", "channels": 4},
  {"name": "Warehouse", "port": $P2, "user": "admin", "password": "admin", "channels": 4}
]}
JSON

# The profile opens by auto-login; every camera's motion switch is on.
ROOT=$XDG_DATA_HOME/Velmora/2.30
PROFILE="$ROOT/Head Office"
mkdir -p "$PROFILE"
{
  printf '<?xml version="1.0"?><PROFILE VERSION="Velmora-2.30" ADMIN_PASSWD="" USER_PASSWD=""><DVR_LIST>'
  dvr_xml "Lobby" "$P1" "{DVR-LOBBY}" 1 4 0 1
  dvr_xml "Warehouse" "$P2" "{DVR-WAREHOUSE}" 1 4 0 1
  printf '</DVR_LIST><REMOTE_BACKUP_CONFIG BACKUP_MAX_TASK="" BACKUP_BW="" KEEP_DATE_RANGE="" GC_ENABLE=""'
  printf ' GC_START_SIZE="" GC_TYPE="" ALARM_AUDIO_FILE="" ALARM_AUDIO_ALARM_SIZE="" ALARM_AUDIO_ENABLE=""/></PROFILE>'
} > "$PROFILE/server.xml"
echo '<?xml version="1.0"?><EMAP><GLOBALVALUE/><PROFILE NAME="Head Office"/><autologin profile="Head Office" type="1"/></EMAP>' \
  > "$ROOT/profiles.xml"

# The maps' pictures from ffmpeg's test patterns, and emap.xml as quillet
# writes it.
ffmpeg -loglevel error -y -f lavfi -i "smptebars=size=640x400" -frames:v 1 -q:v 3 "$TMP/ground.jpg"
ffmpeg -loglevel error -y -f lavfi -i "testsrc=size=480x320" -frames:v 1 -q:v 3 "$TMP/yard.jpg"
python3 - "$PROFILE" "$TMP/ground.jpg" "$TMP/yard.jpg" <<'PY'
import os, sys
profile, ground, yard = sys.argv[1:]

def picture(path):
    data = open(path, "rb").read()
    return len(data), data.hex().upper()

def leaf(kind, name, uuid, dev, x, y, dvr, extra=""):
    return ('<%s NAME="%s" NODE_UUID="%s" DEVICE_NO="%d" POS_X="%d" POS_Y="%d" DVR_UUID="%s" PICTURE_UUID="123"%s/>'
            % (kind, name, uuid, dev, x, y, dvr, extra))

g_size, g_hex = picture(ground)
y_size, y_hex = picture(yard)
emap = '<?xml version="1.0"?><EMAP NAME="Head Office" NODE_UUID="{ROOT}">'
emap += '<MAP NAME="Ground floor" NODE_UUID="{GROUND}" PICTURE_UUID="{P1}" IMAGE_SIZE="%d" IMAGE="%s">' % (g_size, g_hex)
emap += leaf("CAM", "Lobby cam 1", "{C1}", 0, 70, 60, "{DVR-LOBBY}", ' CAM_TYPE="1"')
emap += leaf("CAM", "Lobby cam 2", "{C2}", 1, 250, 70, "{DVR-LOBBY}", ' CAM_TYPE="5"')
emap += leaf("CAM", "Dock 1", "{C3}", 0, 430, 100, "{DVR-WAREHOUSE}", ' CAM_TYPE="7"')
emap += leaf("CAM", "Dock 2", "{C4}", 1, 520, 290, "{DVR-WAREHOUSE}", ' CAM_TYPE="8"')
emap += leaf("DI", "Door contact", "{I1}", 0, 130, 250, "{DVR-LOBBY}")
emap += leaf("DO", "Siren", "{O1}", 0, 320, 320, "{DVR-WAREHOUSE}")
emap += ('<LINK NAME="To the yard" NODE_UUID="{L1}" LINK_MAP="{YARD}" DEVICE_NO="0" POS_X="590" POS_Y="30"'
         ' DVR_UUID="" PICTURE_UUID="123"/>')
emap += '</MAP>'
emap += '<MAP NAME="Yard" NODE_UUID="{YARD}" PICTURE_UUID="{P2}" IMAGE_SIZE="%d" IMAGE="%s">' % (y_size, y_hex)
emap += leaf("CAM", "Dock 3", "{C5}", 2, 200, 150, "{DVR-WAREHOUSE}", ' CAM_TYPE="3"')
emap += '</MAP></EMAP>'
with open(os.path.join(profile, "emap.xml"), "w") as f:
    f.write(emap)
PY

"$BIN/dvrsim" --config "$TMP/fleet.json" >/dev/null 2>&1 &
pids+=($!)

start_xvfb

"$BIN/velmora" >/dev/null 2>&1 &
pids+=($!)
# The profile manager counts six seconds down before it opens the profile;
# the devices then connect.
sleep 12

# "Emap" in the command bar below the video grid (its place in the main
# window's layout at 1280x1024).
xdotool mousemove --sync 791 892 click 1
sleep 2
# Motion on Lobby's first camera: its icon blinks red and teal, one colour
# per second.
curl -s -o /dev/null -X POST -H 'Content-Type: application/json' \
  -d '{"camera": 0, "word": 48}' "http://127.0.0.1:$ADMIN/dvrs/0/live/status"
sleep 2
grab "$OUT/emap-1.png"
sleep 1
grab "$OUT/emap-2.png"

# Then velmora itself through its own buttons on a map of its own: Emap, the
# map, a camera's icon, and the camera's window with its pictures
# (emap-camera-window.png).
road_pictures 'VelmoraRoad.TheEmap*'
