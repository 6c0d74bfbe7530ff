#!/usr/bin/env bash
# Saves a picture of quillet, the e-map editor, on a profile of two DVRs: the
# profile opened with its password typed on the keyboard, a map (a picture
# made by ffmpeg) holding cameras of several icon types, an input, an output
# and a link, and the device tree's marks, after one more camera was dragged
# from the device tree onto the map with real mouse events. quillet runs
# under its own Xvfb with throw-away user folders; nothing is kept but the
# picture.
#   scripts/screenshot-quillet.sh [folder]
set -euo pipefail
cd "$(dirname "$0")/.."

OUT=${1:-screenshots}
BIN=${BUILD_DIR:-build}/bin
[ -x "$BIN/quillet" ] || { echo "build quillet first (scripts/test.sh or cmake --build build)" >&2; exit 1; }
for tool in Xvfb xdotool ffmpeg python3; do
  command -v "$tool" >/dev/null || { echo "$tool is needed" >&2; exit 1; }
done
mkdir -p "$OUT"

. scripts/lib/throwaway-session.sh

ROOT=$XDG_DATA_HOME/Velmora/2.30
PROFILE="$ROOT/Head Office"
mkdir -p "$PROFILE"

# The map's picture: a JPEG of 640x420 from ffmpeg's test pattern.
ffmpeg -loglevel error -y -f lavfi -i "smptebars=size=640x420" -frames:v 1 -q:v 3 "$TMP/ground.jpg"
ffmpeg -loglevel error -y -f lavfi -i "testsrc=size=480x320" -frames:v 1 -q:v 3 "$TMP/yard.jpg"

PASSWORD=emap-demo
python3 - "$PROFILE" "$ROOT" "$PASSWORD" "$TMP/ground.jpg" "$TMP/yard.jpg" <<'PY'
import base64, hashlib, os, sys
profile, root, password, ground, yard = sys.argv[1:]

def hashed(clear):
    salt = os.urandom(16)
    digest = hashlib.pbkdf2_hmac("sha256", clear.encode(), salt, 1000)
    return "$pbkdf2-sha256$1000$%s$%s" % (base64.b64encode(salt).decode(), base64.b64encode(digest).decode())

def cams(n, prefix):
    out = ""
    for i in range(n):
        out += ('<CAM NO="%d" NAME="" ALARM_POPUP="0" ALARM_AUDIO="0" SAVE_LOG="0" EXT_MSG="" ALIAS_NAME="%s %d"'
                ' MOTION_ALARM="0" TASK_TYPE="" TIME_RANGE="" START_DATE_TIME="" FROM_DATE_TIME="" TO_DATE_TIME=""'
                ' INTERVAL=""/>' % (i, prefix, i + 1))
    return out

def dvr(name, uuid, prefix):
    return ('<DVR NAME="%s" IP="192.0.2.10" PORT="80" USER_NAME="admin" USER_PASSWD="" UUID="%s" STREAM_MODE="0"'
            ' NETWORK="5" NETWORK_SAVING_MODE="0" QUALITY="1" ENABLED_ALIAS="1" ENABLED="1" BACKUP_ENABLE=""'
            ' LAST_UPDATE="0" BACKUP_CAM="" BAND_WIDTH="0" GetList="" BACKUP_ORDER="" DIR="">%s'
            '%s</DVR>' % (name, uuid, cams(4, prefix), contacts()))

def contacts():
    out = ""
    for kind in ("DI", "DO"):
        for i in range(2):
            out += ('<%s NO="%d" ALIAS_NAME="" ALARM_POPUP="0" ALARM_AUDIO="0" SAVE_LOG="0" EXT_MSG=""/>' % (kind, i))
    return out

with open(os.path.join(profile, "server.xml"), "w") as f:
    f.write('<?xml version="1.0"?><PROFILE VERSION="Velmora-2.30" ADMIN_PASSWD="%s" USER_PASSWD="%s"><DVR_LIST>'
            % (hashed(sys.argv[3]), hashed("view-only")))
    f.write(dvr("Lobby", "{DVR-LOBBY}", "Lobby cam") + dvr("Warehouse", "{DVR-WAREHOUSE}", "Dock"))
    f.write('</DVR_LIST><REMOTE_BACKUP_CONFIG BACKUP_MAX_TASK="" BACKUP_BW="" KEEP_DATE_RANGE="" GC_ENABLE=""'
            ' GC_START_SIZE="" GC_TYPE="" ALARM_AUDIO_FILE="" ALARM_AUDIO_ALARM_SIZE="" ALARM_AUDIO_ENABLE=""/></PROFILE>')
with open(os.path.join(root, "profiles.xml"), "w") as f:
    f.write('<?xml version="1.0"?><EMAP><GLOBALVALUE/><PROFILE NAME="Head Office"/></EMAP>')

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
emap += leaf("CAM", "Lobby cam 1", "{C1}", 0, 60, 50, "{DVR-LOBBY}", ' CAM_TYPE="1"')
emap += leaf("CAM", "Lobby cam 2", "{C2}", 1, 220, 60, "{DVR-LOBBY}", ' CAM_TYPE="5"')
emap += leaf("CAM", "Dock 1", "{C3}", 0, 420, 90, "{DVR-WAREHOUSE}", ' CAM_TYPE="7"')
emap += leaf("CAM", "Dock 2", "{C4}", 1, 520, 300, "{DVR-WAREHOUSE}", ' CAM_TYPE="8"')
emap += leaf("DI", "Door contact", "{I1}", 0, 120, 250, "{DVR-LOBBY}")
emap += leaf("DO", "Siren", "{O1}", 0, 300, 330, "{DVR-WAREHOUSE}")
emap += ('<LINK NAME="To the yard" NODE_UUID="{L1}" LINK_MAP="{YARD}" DEVICE_NO="0" POS_X="580" POS_Y="30"'
         ' DVR_UUID="" PICTURE_UUID="123"/>')
emap += '</MAP>'
emap += '<MAP NAME="Yard" NODE_UUID="{YARD}" PICTURE_UUID="{P2}" IMAGE_SIZE="%d" IMAGE="%s"/>' % (y_size, y_hex)
emap += '</EMAP>'
with open(os.path.join(profile, "emap.xml"), "w") as f:
    f.write(emap)
PY

start_xvfb
wait_window() {  # name: waits until a window of that name shows
  for _ in $(seq 1 100); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "no window \"$1\"" >&2; exit 1
}

"$BIN/quillet" >/dev/null 2>&1 &
pids+=($!)

# Clicks at (x, y) of a window's client area.
click_in() {  # window-name x y
  local id; id=$(xdotool search --onlyvisible --name "$1" | head -1)
  eval "$(xdotool getwindowgeometry --shell "$id")"
  xdotool mousemove --sync $((X + $2)) $((Y + $3)) click 1
}

# The profile dialog: the profile's icon, "Open", then the password.
wait_window '^Profile( |$)'
click_in '^Profile( |$)' 48 34
xdotool key Return
wait_window '^Open( |$)'
xdotool type --delay 30 "$PASSWORD"
xdotool key Return
sleep 2
# Without a window manager nothing maximises the editor: it is sized here.
MAIN=$(xdotool search --onlyvisible --name '^EMAP Editor$' | head -1)
xdotool windowmove --sync "$MAIN" 0 0 windowsize --sync "$MAIN" 1280 1024
sleep 1

# Places below are those of the editor's layout at 1280x1024 (rows of 18
# pixels): the map "Ground floor" in the map tree, DVR 1 in the device tree
# opened with the keyboard down to its third camera, and the map's picture.
xdotool mousemove --sync 107 70 click 1
sleep 0.5
xdotool mousemove --sync 1121 50 click 1
xdotool key Right Down Right
sleep 0.5
# The drag: press on the camera, move over the picture in steps, let go.
xdotool mousemove --sync 1140 122 mousedown 1
for step in 1 2 3 4 5 6 7 8; do
  xdotool mousemove --sync $((1140 - step * 74)) $((122 + step * 15))
  sleep 0.1
done
xdotool mouseup 1
# The device dialog proposes the camera's name: OK.
sleep 1
xdotool key Return
sleep 1
grab "$OUT/quillet.png"
