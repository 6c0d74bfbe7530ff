#!/usr/bin/env bash
# Saves pictures of the profile manager as a new user with two profiles sees
# it (with the line that names the profiles.xml entries whose names cannot be
# used), and of the profile setup dialog that New opens: velmora under its
# own Xvfb, with throw-away user folders.
#   scripts/screenshot-profile.sh [out.png]   (the dialog goes to out-setup.png)
set -euo pipefail
cd "$(dirname "$0")/.."

OUT=${1:-profile-manager.png}
SETUP=${OUT%.png}-setup.png
BIN=${BUILD_DIR:-build}/bin/velmora
[ -x "$BIN" ] || { echo "build velmora first (scripts/test.sh or cmake --build build)" >&2; exit 1; }

. scripts/lib/throwaway-session.sh
ROOT=$XDG_DATA_HOME/Velmora/2.30
for name in "Head Office" "Warehouse"; do
  mkdir -p "$ROOT/$name"
  echo '<?xml version="1.0"?><PROFILE VERSION="Velmora-2.30" ADMIN_PASSWD="" USER_PASSWD=""/>' > "$ROOT/$name/server.xml"
done
echo '<?xml version="1.0"?><EMAP><GLOBALVALUE/><PROFILE NAME="Head Office"/><PROFILE NAME="Warehouse"/>'\
'<PROFILE NAME="a/b"/><PROFILE NAME=" x"/></EMAP>' > "$ROOT/profiles.xml"

coproc XVFB { exec Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null; }
pids+=("$XVFB_PID")
read -r DISPLAY_NUMBER <&"${XVFB[0]}"
export DISPLAY=:$DISPLAY_NUMBER QT_QPA_PLATFORM=xcb

grab() { ffmpeg -loglevel error -y -f x11grab -video_size 1024x768 -i "$DISPLAY" -frames:v 1 "$1"; }

"$BIN" >/dev/null 2>&1 &
pids+=($!)
sleep 3
grab "$OUT"
echo "saved $OUT"

# New sits at the left of the button row, 330 pixels down the window.
eval "$(xdotool search --sync --name '^Velmora$' getwindowgeometry --shell | head -n 5)"
xdotool mousemove $((X + 51)) $((Y + 348)) click 1
sleep 2
grab "$SETUP"
echo "saved $SETUP"
