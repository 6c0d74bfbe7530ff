# Sourced by the screenshot scripts: throw-away user folders in $TMP (HOME and
# the XDG folders point there) and a list of background processes, both gone
# when the script ends. Add a process with: some_program & pids+=($!)
TMP=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$TMP"; }
trap cleanup EXIT

mkdir -p "$TMP"/{home,config,data,runtime}
chmod 700 "$TMP/runtime"
export HOME=$TMP/home XDG_CONFIG_HOME=$TMP/config XDG_DATA_HOME=$TMP/data XDG_RUNTIME_DIR=$TMP/runtime

# Stops unless the programs are built in $BIN.
require_built() {
  for p in "$@"; do
    [ -x "$BIN/$p" ] || { echo "build $p first (scripts/test.sh or cmake --build build)" >&2; exit 1; }
  done
}

# Stops unless the tools are installed.
require_tools() {
  for t in "$@"; do
    command -v "$t" >/dev/null || { echo "$t is needed" >&2; exit 1; }
  done
}

# An Xvfb of 1280 x 1024 for the rest of the script; DISPLAY and Qt point
# at it. grab FILE saves a picture of its whole screen.
start_xvfb() {
  coproc XVFB { exec Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null; }
  pids+=("$XVFB_PID")
  read -r DISPLAY_NUMBER <&"${XVFB[0]}"
  export DISPLAY=:$DISPLAY_NUMBER QT_QPA_PLATFORM=xcb
}
grab() { ffmpeg -loglevel error -y -f x11grab -video_size 1280x1024 -i "$DISPLAY" -frames:v 1 "$1"; echo "saved $1"; }

# Runs the operator's roads FILTER names (gtest filter) of PROGRAM's roads
# (velmora by default; PROGRAM_roads), which drive the real program through
# its own buttons, and keeps the screens they save in $OUT.
road_pictures() {  # filter [program]
  local program=${2:-velmora}
  require_built "$program" "${program}_roads"
  VELMORA_ROAD_PICTURES=$(mkdir -p "$OUT" && cd "$OUT" && pwd) "$BIN/${program}_roads" --gtest_filter="$1" >/dev/null 2>&1 \
    || { echo "the road $1 failed" >&2; exit 1; }
  echo "saved the pictures of $1 in $OUT"
}
