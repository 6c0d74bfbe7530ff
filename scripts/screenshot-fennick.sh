#!/usr/bin/env bash
# Saves pictures of fennick as an operator opening a profile sees it: the
# profile window; while the DVRs' recordings download at 300 KB/s, the main
# window's five lower pages, the DVR page with its pie, the camera page with
# its area chart and a day's files; then view mode on one DVR's database.
# Then the dialogs, from fennick's roads: the schedule list and Modify, the
# files check with its choice, the Options menu's dialogs, the disk alarm's
# box, the log viewer and the closing panel.
# fennick and two simulated DVRs run under their own Xvfb with throw-away
# user folders; nothing is kept but the pictures.
#   scripts/screenshot-fennick.sh [folder]
set -euo pipefail
cd "$(dirname "$0")/.."

BIN=${BUILD_DIR:-build}/bin
. scripts/lib/throwaway-session.sh
. scripts/lib/simulated-profile.sh
require_built fennick dvrsim
require_tools xdotool ffmpeg python3
OUT=${1:-screenshots}
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)

# Two DVRs of the firmware generations the backup engine reads (4.20 and
# later ask the storage page for dates, older ones the date list).
read -r GATE YARD < <(free_ports 2)
cat > "$TMP/fleet.json" <<JSON
{"dvrs": [
  {"name": "Gate", "port": $GATE, "user": "admin", "password": "admin", "channels": 4, "firmware": "4200.00",
   "calendar": {"end": "today", "days": 2}},
  {"name": "Yard", "port": $YARD, "user": "admin", "password": "admin", "channels": 4, "firmware": "4190.00",
   "calendar": {"end": "today", "days": 2}}
]}
JSON
"$BIN/dvrsim" --config "$TMP/fleet.json" >/dev/null 2>&1 &
pids+=($!)

# The profile "Head Office" backs both DVRs up into one folder; the root
# event database is the one velmora would have left.
BACKUP=$TMP/backup
mkdir -p "$BACKUP"
{ dvr_xml Gate "$GATE" uuid-1 1 4; dvr_xml Yard "$YARD" uuid-2 1 4; } | autologin_profile
python3 - "$XDG_DATA_HOME/Velmora/2.30" "$BACKUP" <<'PY'
import sqlite3, sys, pathlib
root, backup = pathlib.Path(sys.argv[1]), sys.argv[2]
xml = root / "Head Office" / "server.xml"
xml.write_text(xml.read_text().replace('BACKUP_ENABLE=""', 'BACKUP_ENABLE="1"')
               .replace('BACKUP_CAM=""', 'BACKUP_CAM="01111"').replace('DIR=""', 'DIR="%s"' % backup)
               .replace('BACKUP_BW=""', 'BACKUP_BW="300"'))
db = sqlite3.connect(str(root / "cmslog.mdb"))
db.execute("CREATE TABLE BackupConfig (fItem TEXT PRIMARY KEY, fValue TEXT)")
db.execute("CREATE TABLE BackupLog (fInd INTEGER PRIMARY KEY AUTOINCREMENT, fDateTime DATETIME, fMsg TEXT)")
db.commit()
PY

# fennick tells where its controls are through its widget dump; the
# clicks below find them there.
DUMP=$TMP/ui.txt
export VELMORA_UI_DUMP=$DUMP
# Clicks the middle of the first dump line whose kind, name and text match.
click() {  # kind name text [count]
  local at
  for _ in $(seq 100); do
    at=$(awk -F'\t' -v k="$1" -v n="$2" -v t="$3" \
      '$1 == k && (n == "" || $2 == n) && $12 == t { print int($5 + $7 / 2), int($6 + $8 / 2); exit }' "$DUMP" 2>/dev/null)
    [ -n "$at" ] && break
    sleep 0.2
  done
  [ -n "$at" ] || { echo "no $2 \"$3\" on the screen" >&2; exit 1; }
  # shellcheck disable=SC2086
  xdotool mousemove $at click --repeat "${4:-1}" --delay 120 1
}

start_xvfb
"$BIN/fennick" >/dev/null 2>&1 &
pids+=($!)
xdotool search --sync --onlyvisible --name '^Fennick$' >/dev/null
sleep 2
grab "$OUT/fennick-profile.png"

# The profile opens with its (empty) password: a double click on it, then OK
# in the prompt.
click item LISTVIEW_Profile "Head Office" 2
sleep 2
xdotool key Return
click part "" "Storage Information"
sleep 3
grab "$OUT/fennick-storage.png"

# The lower pages while the downloads run.
sleep 8
for page in "Current Status:status" "System Log:system-log" "Connection Log:connection-log" \
            "Network Statistic:network"; do
  click part "" "${page%%:*}"
  sleep 2
  grab "$OUT/fennick-${page##*:}.png"
done

# The DVR's page with its pie, its first camera's days with the area chart,
# and that camera's first day with its files.
click item TREEVIEW_Main "[01] Gate"
sleep 2
grab "$OUT/fennick-dvr.png"
# Camera 1 is not backed up and has no days: camera 2, then its first day.
xdotool key Right Down Down
sleep 2
grab "$OUT/fennick-camera.png"
xdotool key Right Down
sleep 2
grab "$OUT/fennick-date.png"

# View mode on the first DVR's database, as "fennick <file>" opens it.
click part "" "File"
click part "" "Exit"
sleep 1
xdotool key Return
sleep 3
"$BIN/fennick" "$BACKUP/Gate/filesta.bdb" >/dev/null 2>&1 &
pids+=($!)
sleep 4
click item TREEVIEW_Main "[01] Gate"
xdotool key Right Down Down Right Down
sleep 2
grab "$OUT/fennick-view.png"

# The dialogs as the roads leave them on the screen.
road_pictures 'FennickTools.*' fennick
