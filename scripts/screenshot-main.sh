#!/usr/bin/env bash
# Saves pictures of the profile manager (counting down to its auto-login) and
# of the main window it then opens on a profile of three simulated DVRs (one
# without a name, one disabled): velmora and the DVR simulator under their
# own Xvfb, with throw-away user folders. Nothing is kept but the pictures.
#   scripts/screenshot-main.sh [folder]
set -euo pipefail
cd "$(dirname "$0")/.."

OUT=${1:-screenshots}
BIN=${BUILD_DIR:-build}/bin
. scripts/lib/throwaway-session.sh
require_built velmora dvrsim
mkdir -p "$OUT"
. scripts/lib/simulated-profile.sh

# Three free loopback ports for the simulated DVRs.
read -r P1 P2 P3 < <(free_ports 3)

cat > "$TMP/fleet.json" <<JSON
{"dvrs": [
  {"name": "Lobby", "port": $P1, "user": "admin", "password": "admin", "channels": 16},
  {"name": "Warehouse", "port": $P2, "user": "admin", "password": "admin", "channels": 4},
  {"name": "Gate", "port": $P3, "user": "admin", "password": "admin", "channels": 8}
]}
JSON

ROOT=$XDG_DATA_HOME/Velmora/2.30
mkdir -p "$ROOT/Head Office" "$ROOT/Warehouse"
{
  printf '<?xml version="1.0"?><PROFILE VERSION="Velmora-2.30" ADMIN_PASSWD="" USER_PASSWD=""><DVR_LIST>'
  dvr_xml "Lobby" "$P1" "uuid-lobby" 1 16
  dvr_xml "" "$P2" "uuid-warehouse" 1 4
  dvr_xml "Gate" "$P3" "uuid-gate" 0 8
  printf '</DVR_LIST><REMOTE_BACKUP_CONFIG BACKUP_MAX_TASK="" BACKUP_BW="" KEEP_DATE_RANGE="" GC_ENABLE=""'
  printf ' GC_START_SIZE="" GC_TYPE="" ALARM_AUDIO_FILE="" ALARM_AUDIO_ALARM_SIZE="" ALARM_AUDIO_ENABLE=""/></PROFILE>'
} > "$ROOT/Head Office/server.xml"
echo '<?xml version="1.0"?><PROFILE VERSION="Velmora-2.30" ADMIN_PASSWD="" USER_PASSWD=""/>' > "$ROOT/Warehouse/server.xml"
echo '<?xml version="1.0"?><EMAP><GLOBALVALUE/><PROFILE NAME="Head Office"/><PROFILE NAME="Warehouse"/><autologin profile="Head Office" type="1"/></EMAP>' \
  > "$ROOT/profiles.xml"

"$BIN/dvrsim" --config "$TMP/fleet.json" >/dev/null 2>&1 &
pids+=($!)

start_xvfb

"$BIN/velmora" >/dev/null 2>&1 &
pids+=($!)
# The profile manager counts six seconds down before it opens the profile.
sleep 3
grab "$OUT/profile-manager.png"
sleep 9
grab "$OUT/main-window.png"
