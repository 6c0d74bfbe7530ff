#!/usr/bin/env bash
# Saves pictures of the generation-4 remote setup as the operator reaches it
# in velmora ("Setup", "DVR(S) Setup", the DVR, "Setup") under its own Xvfb
# over simulated DVRs: the connecting box (the DVR holds the configuration
# for a few seconds), the System page at API 6.99 and 7.00, the Network page
# with the share panel, the copy dialog, the Record Setup page with its
# snapshot and OSD preview, the no-camera panel, the detection dialog over a
# picture with marks, the schedule list and each page of the schedule
# wizard with its date picker, and on a DVR of 16 cameras the User page
# with its grid, the add dialog, the Alarm page with a rule's tree, the rule
# settings and the event matrix of each kind. Throw-away user folders;
# nothing is kept but the pictures.
#   scripts/screenshot-remote-setup4.sh [folder]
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
read -r OLD NEW GRID REC EMPTY ADMIN < <(free_ports 6)
share='{"path": "dvrinfo\\samba", "attribute": "enable", "value": "1"},
       {"path": "dvrinfo\\samba", "attribute": "exports", "value": "1010"}'
daylight='{"path": "dvrinfo\\timezone", "attribute": "daylight", "value": "1"}'
# The record page's camera 1: a sensitivity of its list, the name at the
# bottom right of the picture.
record='{"path": "dvrinfo\\camera\\cam#0\\motion\\sensitive", "attribute": "level", "value": "60"},
        {"path": "dvrinfo\\camera\\cam#0\\osd", "attribute": "name", "value": "bottom-right"}'
cat > "$TMP/fleet.json" <<JSON
{"admin_port": $ADMIN, "dvrs": [
  {"name": "Old", "port": $OLD, "user": "admin", "password": "admin", "channels": 4, "api_version": "6.99",
   "camera_models": ["HX31", "HX31", "HX59", "HX31"], "product": "kp",
   "config_tree": {"edits": [$share]}},
  {"name": "New", "port": $NEW, "user": "admin", "password": "admin", "channels": 4, "api_version": "7.00",
   "camera_models": ["HX31", "HX31", "HX31", "HX31"],
   "config_tree": {"edits": [$share, $daylight]}},
  {"name": "Grid", "port": $GRID, "user": "admin", "password": "admin", "channels": 16, "api_version": "7.00",
   "camera_models": ["HX31", "HX31", "Null Camera", "HX31", "HX31", "HX31", "HX31", "HX31",
                     "HX31", "HX31", "HX31", "Null Camera", "HX31", "HX31", "HX31", "HX31"]},
  {"name": "Rec", "port": $REC, "user": "admin", "password": "admin", "channels": 4, "api_version": "7.43",
   "camera_models": ["HX31", "HX55", "DVR", "HX31"],
   "config_tree": {"audio_counts": [1, 2], "edits": [$record]}},
  {"name": "Empty", "port": $EMPTY, "user": "admin", "password": "admin", "channels": 4, "api_version": "7.00",
   "camera_models": ["Null Camera", "Null Camera", "Null Camera", "Null Camera"]}
]}
JSON
"$BIN/dvrsim" --config "$TMP/fleet.json" >/dev/null 2>&1 & pids+=($!)
for _ in $(seq 50); do curl -s "http://127.0.0.1:$ADMIN/dvrs" >/dev/null 2>&1 && break; sleep 0.2; done

autologin_profile <<XML
$(dvr_xml Old "$OLD" uuid-0 1 4)$(dvr_xml New "$NEW" uuid-1 1 4)$(dvr_xml Grid "$GRID" uuid-2 1 16)$(dvr_xml Rec "$REC" uuid-3 1 4)$(dvr_xml Empty "$EMPTY" uuid-4 1 4)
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

find_control FORM_Main TREEVIEW_Server New >/dev/null || { echo "velmora did not open the profile" >&2; exit 1; }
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
  click DVRRemoteSetup4 BUTTON_Exit
  for _ in $(seq 20); do
    FIND_TRIES=1 find_control DVRRemoteSetup4 BUTTON_Save >/dev/null || return 0
    FIND_TRIES=1 find_control QMessageBox qt_msgbox_buttonbox >/dev/null && xdotool key Return
    sleep 0.5
  done
}

# 6.99: the DVR holds its configuration long enough to see the box.
curl -s -X POST "http://127.0.0.1:$ADMIN/dvrs/0/faults" \
  -d '{"path": "/qaxil/config/get-config.php", "delay_ms": 4000, "times": 1}' >/dev/null
open_remote_setup Old
settle 2
grab "$OUT/remote-setup4-connecting.png"
find_control DVRRemoteSetup4 BUTTON_Save >/dev/null
settle 4
click DVRRemoteSetup4 qt_tabwidget_tabbar tab3
settle
grab "$OUT/remote-setup4-system-699.png"
click DVRRemoteSetup4 qt_tabwidget_tabbar tab0
settle
click DVRRemoteSetup4 BUTTON_CopyCam
settle
click K7RSUI4CopyCam IMAGEBTN_1
click K7RSUI4CopyCam IMAGEBTN_3
settle
grab "$OUT/remote-setup4-copy.png"
click K7RSUI4CopyCam BitBtn2
leave_remote_setup
settle 2

open_remote_setup New
find_control DVRRemoteSetup4 BUTTON_Save >/dev/null
settle 3
click DVRRemoteSetup4 qt_tabwidget_tabbar tab3
settle
grab "$OUT/remote-setup4-system-700.png"
click DVRRemoteSetup4 qt_tabwidget_tabbar tab4
settle
grab "$OUT/remote-setup4-network.png"
leave_remote_setup
settle 2

# Users and alarm rules on the DVR of 16 cameras.
open_remote_setup Grid
find_control DVRRemoteSetup4 BUTTON_Save >/dev/null
settle 3
click DVRRemoteSetup4 qt_tabwidget_tabbar tab1
settle
click DVRRemoteSetup4 LISTVIEW_User operator
settle
grab "$OUT/remote-setup4-users.png"
click DVRRemoteSetup4 BUTTON_AddNewUser
settle
grab "$OUT/remote-setup4-add-user.png"
click K7RSUI4User BITBTN_Cancel
settle
click DVRRemoteSetup4 qt_tabwidget_tabbar tab2
settle
click DVRRemoteSetup4 LISTVIEW_AlarmRuleList "Camera Motion -> Camera PTZ"
settle
grab "$OUT/remote-setup4-alarm.png"
click DVRRemoteSetup4 LISTVIEW_AlarmRuleList "Front door"
click DVRRemoteSetup4 BITBTN_AlarmModify
settle
grab "$OUT/remote-setup4-rule.png"
click K7RSUI4AlarmRule BITBTN_Cencel
settle
# A new rule of each kind the matrix edits, up to its matrix.
matrix() {  # type picture
  click DVRRemoteSetup4 BITBTN_AlarmAdd
  settle
  click K7RSUI4AlarmRule COMBOBOX_Type
  settle 1
  click QComboBoxPrivateContainer "" "$1"
  settle 1
  click K7RSUI4AlarmRule BITBTN_Next
  settle
  grab "$OUT/$2"
  click K7RSUI4AlarmEventNormal BITBTN_Cancel
  settle
}
matrix "DI -> DO" remote-setup4-matrix-di-do.png
matrix "Camera Motion -> DO" remote-setup4-matrix-motion-do.png
matrix "DI -> Camera Recording" remote-setup4-matrix-di-recording.png
matrix "System Event -> DO" remote-setup4-matrix-system-do.png

leave_remote_setup
settle 2

# 7.43: the record page, the detection dialog and the schedule screens.
open_remote_setup Rec
find_control DVRRemoteSetup4 BUTTON_Save >/dev/null
# A few of the camera's pictures.
settle 4
grab "$OUT/remote-setup4-record.png"
click DVRRemoteSetup4 BITBTN_Detect
find_control FORM_K7RSUI4Motion FMOTIONSETUP_Preview >/dev/null
settle 4
grab "$OUT/remote-setup4-detection.png"
click FORM_K7RSUI4Motion BitBtn2
settle
click DVRRemoteSetup4 Schedule
find_control FORM_K7RSUI4Schedule LISTVIEW_Schedule >/dev/null
settle
grab "$OUT/remote-setup4-schedule-list.png"
wizard=FORM_K7RSUI4ScheduleDialog
click FORM_K7RSUI4Schedule BITBTN_Add
find_control $wizard COMBOBOX_Week >/dev/null
settle
grab "$OUT/remote-setup4-wizard-type.png"
click $wizard BITBTN_ScheduleType_Next
click $wizard CHECKBOX_Day1
# 19:00 to the end of the day, after the DVR's own 8:00-18:30 rule.
click $wizard CSPINEDIT_StartHour
xdotool key ctrl+a type 19
settle 1
grab "$OUT/remote-setup4-wizard-week.png"
click $wizard BITBTN_Week_Next
find_control $wizard BITBTN_EventRecording_OK >/dev/null
settle 1
grab "$OUT/remote-setup4-wizard-event.png"
click $wizard BITBTN_EventRecording_Back
click $wizard BITBTN_Week_Back
click $wizard COMBOBOX_Week
xdotool key Down Down Return
settle 1
click $wizard BITBTN_ScheduleType_Next
find_control $wizard EDIT_Range_StartDate >/dev/null
click $wizard COMBOBOX_Record
xdotool key Up Return
settle 1
grab "$OUT/remote-setup4-wizard-range.png"
click $wizard BITBTN_EndTime
find_control FORM_K7RSUI4DateSelect MonthCalendar1 >/dev/null
settle 1
grab "$OUT/remote-setup4-date-select.png"
click FORM_K7RSUI4DateSelect BITBTN_FullRecording_OK
click $wizard BITBTN_Range_Next
find_control $wizard COMBOBOX_FPS >/dev/null
settle 1
grab "$OUT/remote-setup4-wizard-full.png"
click $wizard BITBTN_FullRecording_Cancel
click FORM_K7RSUI4Schedule BITBTN_Schedule_Cancel
settle
leave_remote_setup
settle 2

# No camera on the DVR: the panel in place of the page.
open_remote_setup Empty
find_control DVRRemoteSetup4 PANEL_NoCam >/dev/null
settle 2
grab "$OUT/remote-setup4-no-camera.png"
leave_remote_setup
