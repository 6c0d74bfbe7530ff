# Sourced by the screenshot scripts: the DVR slots of a server.xml.
#   cams N                               N camera entries "Camera 1" ..
#   dvr NAME PORT UUID ENABLED CAMERAS   one DVR on 127.0.0.1, user admin/admin
cams() {
  local n=$1 i out=""
  for ((i = 0; i < n; i++)); do
    out+="<CAM NO=\"$i\" NAME=\"\" ALARM_POPUP=\"0\" ALARM_AUDIO=\"0\" SAVE_LOG=\"0\" EXT_MSG=\"\""
    out+=" ALIAS_NAME=\"Camera $((i + 1))\" MOTION_ALARM=\"0\" TASK_TYPE=\"\" TIME_RANGE=\"\""
    out+=" START_DATE_TIME=\"\" FROM_DATE_TIME=\"\" TO_DATE_TIME=\"\" INTERVAL=\"\"/>"
  done
  printf '%s' "$out"
}
dvr() {
  printf '<DVR NAME="%s" IP="127.0.0.1" PORT="%s" USER_NAME="admin" USER_PASSWD="admin" UUID="%s"' "$1" "$2" "$3"
  printf ' STREAM_MODE="0" NETWORK="5" NETWORK_SAVING_MODE="0" QUALITY="1" ENABLED_ALIAS="1" ENABLED="%s"' "$4"
  printf ' BACKUP_ENABLE="" LAST_UPDATE="0" BACKUP_CAM="" BAND_WIDTH="0" GetList="" BACKUP_ORDER="" DIR="">'
  cams "$5"
  printf '</DVR>'
}
