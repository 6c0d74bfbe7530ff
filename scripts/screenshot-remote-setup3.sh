#!/usr/bin/env bash
# Saves pictures of the generation-3 remote setup as the operator reaches it
# in velmora ("Setup", "DVR(S) Setup", the DVR, "Setup") under its own Xvfb
# over simulated DVRs: the connecting box, the record page of an analog
# camera and of an IP camera at API 1.41, the detection dialog over the
# camera's picture, the schedule rule list and each page of its wizard, the
# users page of a firmware without the remote DO control, the alarm notice
# page with its notices and the notice dialog with the sources of other
# notices taken, and the record page at 5.61; the users page of a 1.42 DVR
# with export support and its add dialog, the DI/DO page in each link type,
# the system page, the network page with the share's camera panels and the
# copy dialog with a linked row; then the generation-2 remote setup at 1.31:
# its record page, the week schedule painted with the mouse, the event
# rates, the system, network, users and DI/DO pages, and its alarm notice
# page with Modify's notice dialog. Throw-away user folders; nothing is kept
# but the pictures.
#   scripts/screenshot-remote-setup3.sh [folder]
set -euo pipefail
cd "$(dirname "$0")/.."

OUT=${1:-screenshots}
BIN=${BUILD_DIR:-build}/bin
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)

. scripts/lib/throwaway-session.sh
. scripts/lib/simulated-profile.sh
require_built velmora dvrsim
require_tools Xvfb xdotool ffmpeg python3 curl

start_xvfb
read -r YARD GATE LANE DOCK ADMIN < <(free_ports 5)
cat > "$TMP/fleet.json" <<JSON
{"admin_port": $ADMIN, "dvrs": [
  {"name": "Yard", "port": $YARD, "user": "admin", "password": "admin", "channels": 4, "api_version": "1.41",
   "camera_models": ["HX31", "Axis 214", "Null Camera", "HX55"], "product": "kp", "firmware": "4029.10"},
  {"name": "Gate", "port": $GATE, "user": "admin", "password": "admin", "channels": 4, "api_version": "5.61",
   "camera_models": ["HX59", "HX31", "HX31", "HX31"], "product": "kp7733", "firmware": "4030.12"},
  {"name": "Lane", "port": $LANE, "user": "admin", "password": "admin", "channels": 4, "api_version": "1.31",
   "product": "kp-5533", "firmware": "3610.02"},
  {"name": "Dock", "port": $DOCK, "user": "admin", "password": "admin", "channels": 4, "api_version": "1.42",
   "camera_models": ["HX31", "HX31", "HX31", "HX31"], "product": "kp", "firmware": "4030.12",
   "dido": [[0, 0], [4, 4], [8, 8]],
   "config_tree": {"edits": [
     {"path": "dvrinfo\\\\samba", "attribute": "enable", "value": "1"},
     {"path": "dvrinfo\\\\samba", "attribute": "exports", "value": "1010000000000000"},
     {"path": "dvrinfo\\\\do#0", "attribute": "sysevent2do", "value": "1100000000000000"}]}}
]}
JSON
"$BIN/dvrsim" --config "$TMP/fleet.json" >/dev/null 2>&1 & pids+=($!)
for _ in $(seq 50); do curl -s "http://127.0.0.1:$ADMIN/dvrs" >/dev/null 2>&1 && break; sleep 0.2; done

autologin_profile <<XML
$(dvr_xml Yard "$YARD" uuid-0 1 4)$(dvr_xml Gate "$GATE" uuid-1 1 4)$(dvr_xml Lane "$LANE" uuid-2 1 4)$(dvr_xml Dock "$DOCK" uuid-3 1 4)
XML

export VELMORA_UI_DUMP=$TMP/ui.txt
"$BIN/velmora" >/dev/null 2>"${VELMORA_LOG:-/dev/null}" & pids+=($!)

# The centre of the control NAME of window WINDOW (optionally the item or
# part whose text or position is WHICH) in the dump, once it shows.
find_control() {  # window name [which]
  python3 - "$VELMORA_UI_DUMP" "$@" <<'PY'
import os, sys, time
dump, window, name = sys.argv[1], sys.argv[2], sys.argv[3]
which = sys.argv[4] if len(sys.argv) > 4 else None
for _ in range(int(os.environ.get("FIND_TRIES", "300"))):
    try:
        lines = open(dump, encoding="utf-8").read().splitlines()
    except OSError:
        lines = []
    for line in lines:
        f = line.split("\t")
        if len(f) < 12 or f[1] != name or f[3] != window:
            continue
        if which is None and f[0] != "widget":
            continue
        if which is not None and f[0] == "widget":
            continue
        if which is not None and which != f[2] and which not in f[11]:
            continue
        if os.environ.get("ENABLED") and f[8] != "1":
            continue
        x, y, w, h = map(int, f[4:8])
        print(x + w // 2, y + h // 2)
        sys.exit(0)
    time.sleep(0.2)
sys.exit(1)
PY
}
click() {  # window name [which]
  local at
  at=$(find_control "$@") || { echo "no $2 in $1" >&2; exit 1; }
  # shellcheck disable=SC2086
  xdotool mousemove $at click 1
  sleep 0.5
}
settle() { sleep "${1:-1.5}"; }
# Clicks until WINDOW2's NAME2 shows, as an operator clicks again on a
# program still starting.
click_for() {  # window name window2 name2
  for _ in 1 2 3; do
    click "$1" "$2"
    FIND_TRIES=25 find_control "$3" "$4" >/dev/null && return 0
  done
  echo "no $4 in $3" >&2; exit 1
}

FORM=DVRRemoteSetup
find_control FORM_Main TREEVIEW_Server Gate >/dev/null || { echo "velmora did not open the profile" >&2; exit 1; }
settle 3
click_for FORM_Main IMAGEBTN_Setup FORM_SetupMenu BITBTN_DvrSetup
click FORM_SetupMenu BITBTN_DvrSetup
open_remote_setup() {  # dvr name
  click FORM_Setup TREEVIEW_Server "$1"
  settle 2
  ENABLED=1 find_control FORM_Setup BUTTON_RemoteSetup >/dev/null
  click FORM_Setup BUTTON_RemoteSetup
}
# "Back", and Yes to the question.
leave_remote_setup() {
  click $FORM BUTTON_Exit
  for _ in $(seq 20); do
    FIND_TRIES=1 find_control $FORM BUTTON_Save >/dev/null || return 0
    FIND_TRIES=1 find_control QMessageBox qt_msgbox_buttonbox >/dev/null && xdotool key Return
    sleep 0.5
  done
}
# Chooses camera number N in the record page's camera list with the keys.
choose_camera() {  # n
  click $FORM COMBOBOX_Camno
  settle 1
  xdotool key Escape
  for _ in 1 2 3 4; do xdotool key Up; done
  for _ in $(seq 2 "$1"); do xdotool key Down; done
  settle
}

# 1.41: the DVR holds its configuration long enough to see the box.
curl -s -X POST "http://127.0.0.1:$ADMIN/dvrs/0/faults" \
  -d '{"path": "/qaxil/config/get-config.php", "delay_ms": 4000, "times": 1}' >/dev/null
open_remote_setup Yard
settle 2
grab "$OUT/remote-setup3-connecting.png"
ENABLED=1 find_control $FORM BUTTON_Save >/dev/null
settle 4
grab "$OUT/remote-setup3-record-analog.png"
click $FORM BITBTN_Detect
settle 3
grab "$OUT/remote-setup3-detection.png"
click FORM_K7RSUI4Motion BitBtn2
settle
click $FORM Schedule
settle
grab "$OUT/remote-setup3-schedule-list.png"
# The wizard's pages, forward only: type and week; then range and event
# recording.
click FORM_Schedule BITBTN_Add
settle
grab "$OUT/remote-setup3-wizard-type.png"
click FORM_ScheduleDialog BITBTN_ScheduleType_Next
settle
click FORM_ScheduleDialog CHECKBOX_Day2
settle
grab "$OUT/remote-setup3-wizard-week.png"
click FORM_ScheduleDialog BITBTN_Week_Cancel
settle
click FORM_Schedule BITBTN_Add
settle
click FORM_ScheduleDialog COMBOBOX_Week
xdotool key Escape Down Down
click FORM_ScheduleDialog BITBTN_ScheduleType_Next
settle
click FORM_ScheduleDialog COMBOBOX_Record
xdotool key Escape Down
settle
grab "$OUT/remote-setup3-wizard-range.png"
click FORM_ScheduleDialog BITBTN_Range_Next
settle
grab "$OUT/remote-setup3-wizard-event.png"
click FORM_ScheduleDialog BITBTN_EventRecording_Cancel
settle
click FORM_Schedule BITBTN_Schedule_Cancel
settle
# The list holds 1, 2 and 4: the second item is the IP camera.
choose_camera 2
grab "$OUT/remote-setup3-record-ip.png"
click $FORM qt_tabwidget_tabbar tab1
settle
grab "$OUT/remote-setup3-users-4029.png"
# The alarm notice page with the DVR's two notices, and Add's dialog with
# the sources they use taken (greyed, shown selected).
click $FORM qt_tabwidget_tabbar tab3
settle
grab "$OUT/remote-setup3-alarm-notice.png"
click $FORM BUTTON_AddAlarm
settle
grab "$OUT/remote-setup3-alarm-dialog-add.png"
click FORM_K7RSUI3Alarm BitBtn2
settle
leave_remote_setup
settle 2

open_remote_setup Gate
ENABLED=1 find_control $FORM BUTTON_Save >/dev/null
settle 4
grab "$OUT/remote-setup3-record-561.png"
leave_remote_setup
settle 2

# 1.42 ("kp", export support): the copy dialog with camera 2's row linked,
# the users page and its add dialog, the DI/DO page in each link type, the
# system page and the network page with the share's cameras.
open_remote_setup Dock
ENABLED=1 find_control $FORM BUTTON_Save >/dev/null
settle 4
click $FORM BUTTON_CopyCam
settle
click K7RSUI3CopyCam IMAGEBTN_1
click K7RSUI3CopyCam PANEL_2
settle
grab "$OUT/remote-setup3-copy-linked.png"
click K7RSUI3CopyCam BitBtn2
settle
click $FORM qt_tabwidget_tabbar tab1
settle
grab "$OUT/remote-setup3-users-export.png"
click $FORM BUTTON_AddNewUser
settle
grab "$OUT/remote-setup3-add-user.png"
click K7RSUI3User BITBTN_Cancel
settle
click $FORM qt_tabwidget_tabbar tab2
settle 2
grab "$OUT/remote-setup3-dido-0.png"
for type in 1 2 3 4; do
  click $FORM COMBOBOX_DIDOType
  xdotool key Down Return
  settle
  grab "$OUT/remote-setup3-dido-$type.png"
done
click $FORM qt_tabwidget_tabbar tab4
settle
grab "$OUT/remote-setup3-system.png"
click $FORM qt_tabwidget_tabbar tab5
settle
grab "$OUT/remote-setup3-network-share.png"
leave_remote_setup
settle 2

# Generation 2 at 1.31: the record page, then the week painted with the
# mouse in event recording over Monday to Wednesday, 08:00 to 17:00, and
# no recording on Sunday.
FORM=DVRRemoteSetup2
open_remote_setup Lane
ENABLED=1 find_control $FORM BUTTON_Save >/dev/null
settle 4
grab "$OUT/remote-setup2-record.png"
drag_grid() {  # day0 hour0 day1 hour1
  local at x y
  at=$(find_control $FORM IMAGE_ScheduleSetup) || { echo "no schedule grid" >&2; exit 1; }
  read -r x y <<<"$at"
  # The dump gives the centre of the 408 x 86 grid.
  x=$((x - 204)); y=$((y - 43))
  xdotool mousemove $((x + $2 * 17 + 3)) $((y + $1 * 13 + 3)) mousedown 1
  xdotool mousemove $((x + $4 * 17 + 3)) $((y + $3 * 13 + 3)) sleep 0.2 mouseup 1
  sleep 0.5
}
click $FORM LABEL_eventrec
drag_grid 1 8 3 17
click $FORM Label14
drag_grid 0 0 0 23
settle
grab "$OUT/remote-setup2-schedule-painted.png"
click $FORM qt_tabwidget_tabbar "FPS"
settle
grab "$OUT/remote-setup2-rates.png"
click $FORM qt_tabwidget_tabbar "System"
settle
grab "$OUT/remote-setup2-system.png"
click $FORM qt_tabwidget_tabbar "Network"
settle
grab "$OUT/remote-setup2-network.png"
click $FORM qt_tabwidget_tabbar "User"
settle
grab "$OUT/remote-setup2-users.png"
click $FORM qt_tabwidget_tabbar "DIDO"
settle
grab "$OUT/remote-setup2-dido.png"
# Chosen in the open list: the list is disabled while it changes the grid,
# which takes the keys' focus from it.
click $FORM COMBOBOX_DIDOType
xdotool key Down Down Down Down Return
settle
grab "$OUT/remote-setup2-dido-system-events.png"
# The alarm notice page with the DVR's two notices, and Modify's dialog of
# the second with the first one's cameras taken.
click $FORM qt_tabwidget_tabbar tab3
settle
grab "$OUT/remote-setup2-alarm-notice.png"
click $FORM LISTVIEW_Alarm "1,1"
click $FORM BUTTON_ModifyAlarm
settle
grab "$OUT/remote-setup2-alarm-dialog-modify.png"
click FORM_Alarm BitBtn2
settle
