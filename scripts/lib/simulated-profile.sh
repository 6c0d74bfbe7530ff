# Sourced by the screenshot scripts: free loopback ports and the server.xml
# pieces of a profile whose DVRs are simulated.

# Prints N free loopback ports on one line.
free_ports() {
  python3 -c '
import socket, sys
s = [socket.socket() for _ in range(int(sys.argv[1]))]
for x in s: x.bind(("127.0.0.1", 0))
print(*[x.getsockname()[1] for x in s])' "$1"
}

# The CAM elements of N cameras "Camera 1".. with the given SAVE_LOG and
# MOTION_ALARM (0 unless given).
cams_xml() {  # count [save_log] [motion_alarm]
  local n=$1 log=${2:-0} motion=${3:-0} i out=""
  for ((i = 0; i < n; i++)); do
    out+="<CAM NO=\"$i\" NAME=\"\" ALARM_POPUP=\"0\" ALARM_AUDIO=\"0\" SAVE_LOG=\"$log\" EXT_MSG=\"\""
    out+=" ALIAS_NAME=\"Camera $((i + 1))\" MOTION_ALARM=\"$motion\" TASK_TYPE=\"\" TIME_RANGE=\"\""
    out+=" START_DATE_TIME=\"\" FROM_DATE_TIME=\"\" TO_DATE_TIME=\"\" INTERVAL=\"\"/>"
  done
  printf '%s' "$out"
}

# One DVR element on 127.0.0.1 with user and password "admin".
dvr_xml() {  # name port uuid enabled cameras [save_log] [motion_alarm]
  printf '<DVR NAME="%s" IP="127.0.0.1" PORT="%s" USER_NAME="admin" USER_PASSWD="admin" UUID="%s"' "$1" "$2" "$3"
  printf ' STREAM_MODE="0" NETWORK="5" NETWORK_SAVING_MODE="0" QUALITY="1" ENABLED_ALIAS="1" ENABLED="%s"' "$4"
  printf ' BACKUP_ENABLE="" LAST_UPDATE="0" BACKUP_CAM="" BAND_WIDTH="0" GetList="" BACKUP_ORDER="" DIR="">'
  cams_xml "$5" "${6:-0}" "${7:-0}"
  printf '</DVR>'
}

# The profile "Head Office" of the DVR elements read from standard input
# (dvr_xml's), opened by auto-login, in the throw-away data folder.
autologin_profile() {
  local root=$XDG_DATA_HOME/Velmora/2.30
  mkdir -p "$root/Head Office"
  {
    printf '<?xml version="1.0"?><PROFILE VERSION="Velmora-2.30" ADMIN_PASSWD="" USER_PASSWD=""><DVR_LIST>'
    cat
    printf '</DVR_LIST><REMOTE_BACKUP_CONFIG BACKUP_MAX_TASK="" BACKUP_BW="" KEEP_DATE_RANGE="" GC_ENABLE=""'
    printf ' GC_START_SIZE="" GC_TYPE="" ALARM_AUDIO_FILE="" ALARM_AUDIO_ALARM_SIZE="" ALARM_AUDIO_ENABLE=""/></PROFILE>'
  } > "$root/Head Office/server.xml"
  echo '<?xml version="1.0"?><EMAP><GLOBALVALUE/><PROFILE NAME="Head Office"/><autologin profile="Head Office" type="1"/></EMAP>' \
    > "$root/profiles.xml"
}

# The simulated DVR "Yard" of the playback pictures on a free port (PORT):
# 8 cameras of API 7.43 whose 2024-03-08 holds recordings of cameras 0, 1, 2
# and 4 in hour 12. Needs throwaway-session.sh and $BIN.
start_playback_dvr() {
  read -r PORT < <(free_ports 1)
  cat > "$TMP/fleet.json" <<JSON
{"dvrs": [
  {"name": "Yard", "port": $PORT, "user": "admin", "password": "admin", "channels": 8, "api_version": "7.43",
   "calendar": {"end": "2024-03-09", "days": 2},
   "recording": {"size": "352x240", "frame_rate": 10}}
]}
JSON
  "$BIN/dvrsim" --config "$TMP/fleet.json" >/dev/null 2>&1 &
  pids+=($!)
}
