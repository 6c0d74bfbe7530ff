#!/usr/bin/env bash
# Saves pictures of velmora's main window with a simulated DVR: the output
# dialog and the snapshot viewer of a camera's window, the tour set-up
# dialogs and a running tour, the System Info tab's graphs, and an enlarged
# camera magnified on the digital zoom page beside its overview. velmora and
# the DVR simulator run under their own Xvfb with throw-away user folders;
# the operator's clicks and keys come from xdotool. Nothing is kept but the
# pictures.
#   scripts/screenshot-tours.sh [folder]
set -euo pipefail
cd "$(dirname "$0")/.."

OUT=${1:-screenshots}
BIN=${BUILD_DIR:-build}/bin
. scripts/lib/throwaway-session.sh
require_built velmora dvrsim
require_tools Xvfb xdotool ffmpeg
mkdir -p "$OUT"
. scripts/lib/simulated-profile.sh

read -r P1 < <(free_ports 1)
cat > "$TMP/fleet.json" <<JSON
{"dvrs": [
  {"name": "Lobby", "port": $P1, "user": "admin", "password": "admin", "channels": 4,
   "dido": [[4, 4]], "voice_port": 0}
]}
JSON

dvr_xml "Lobby" "$P1" "uuid-lobby" 1 4 | autologin_profile

"$BIN/dvrsim" --config "$TMP/fleet.json" >/dev/null 2>&1 &
pids+=($!)

start_xvfb
click() { xdotool mousemove --sync "$1" "$2" click 1; sleep 0.5; }
# Waits for a window of that name and prints its id.
window() {
  for _ in $(seq 40); do
    if id=$(xdotool search --name "^$1\$" 2>/dev/null | head -1) && [ -n "$id" ]; then echo "$id"; return; fi
    sleep 0.25
  done
  echo "no window \"$1\"" >&2
  exit 1
}
# The middle of a window, or a point at fractions of its size.
at() {  # id fx fy
  eval "$(xdotool getwindowgeometry --shell "$1")"
  echo "$((X + WIDTH * $2 / 100)) $((Y + HEIGHT * $3 / 100))"
}

"$BIN/velmora" >/dev/null 2>&1 &
pids+=($!)
window "CMS Main" >/dev/null
sleep 4

# The window covers the display: the tree at the top right, the command bar
# at the bottom right of the log pages (sequencer first, snapshot third).
TREE_X=1090 NODE_Y=89 ROW=19
SEQUENCER_X=600 SNAPSHOT_X=696 BAR_Y=893
click 1075 "$NODE_Y"                          # open "[1] Lobby"
xdotool key shift+1                           # four windows
sleep 0.5
xdotool mousemove --sync "$TREE_X" $((NODE_Y + 2 * ROW)) mousedown 1
for step in 1 2 3 4 5 6 7 8; do
  xdotool mousemove --sync $((TREE_X - step * 100)) $((NODE_Y + 2 * ROW + step * 15))
  sleep 0.1
done
xdotool mousemove --sync 270 220 mouseup 1
sleep 2

# The camera menu's "DO Control".
xdotool mousemove --sync 270 220 click 3
sleep 0.5
xdotool key Down Down Down Down Down Down Return
DO=$(window "DO Control")
sleep 1
grab "$OUT/tours-do-control.png"
xdotool key Escape
sleep 0.5

# The snapshot of the four windows.
click "$SNAPSHOT_X" "$BAR_Y"
SHOT=$(window "SnapShot")
sleep 1
grab "$OUT/tours-snapshot.png"
xdotool key Escape
sleep 0.5

# The tour set-up: four windows, window 1's tour of two cameras, its order.
click "$SEQUENCER_X" "$BAR_Y"
xdotool key Down Down Down Down Return
SETUP=$(window "Sequencer Setup")
xdotool key Down
sleep 0.5
grab "$OUT/tours-sequencer-setup.png"
read -r x y < <(at "$SETUP" 30 40)
click "$x" "$y"
CAMERAS=$(window "Sequncer Group Config")
sleep 0.5
xdotool key Tab Right space Down space
sleep 0.5
grab "$OUT/tours-sequencer-cameras.png"
xdotool key Tab space
ORDER=$(window "Sequencer Order")
sleep 0.5
grab "$OUT/tours-sequencer-order.png"
read -r x y < <(at "$ORDER" 70 94)            # its OK
click "$x" "$y"
read -r x y < <(at "$SETUP" 62 93)            # the set-up's OK
click "$x" "$y"

# The tour of four windows runs, then Esc ends it.
click "$SEQUENCER_X" "$BAR_Y"
xdotool key Down Down Return
sleep 3
grab "$OUT/tours-running.png"
xdotool key Escape
sleep 1

# The System Info tab (the log pages' last) fills while the pictures flow.
for _ in 1 2 3 4 5 6; do click 559 884; done   # the tab strip's right arrow
click 500 884
sleep 9
grab "$OUT/tours-system-info.png"

# The camera enlarged, its zoom page, two clicks into the picture.
xdotool mousemove --sync 270 220 click --repeat 2 --delay 60 1
sleep 2
click 1180 746
xdotool mousemove --sync 520 420 click 1
sleep 0.3
xdotool click 1
sleep 3
grab "$OUT/tours-zoom.png"
