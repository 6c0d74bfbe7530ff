#!/usr/bin/env bash
# Saves a picture of the live-view sample showing the 16 cameras of a
# simulated DVR (or one of them in the single-channel view, camN): the
# simulator and the sample under their own Xvfb, with throw-away user folders.
#   scripts/screenshot-live-view.sh [out.png] [4|9|16|cam1..cam16]
set -euo pipefail
cd "$(dirname "$0")/.."

OUT=${1:-live-view.png}
SPLIT=${2:-16}
BIN=${BUILD_DIR:-build}/bin
for program in live-view dvrsim; do
  [ -x "$BIN/$program" ] || { echo "build $program first (scripts/test.sh or cmake --build build)" >&2; exit 1; }
done

. scripts/lib/throwaway-session.sh

# One DVR of 16 cameras on a free port.
cat > "$TMP/dvr.json" <<'EOF'
{"dvrs": [{"name": "Lobby", "port": 0, "user": "admin", "password": "admin", "api_version": "7.43",
           "product": "hx1600", "firmware": "3.10.00", "channels": 16}]}
EOF
"$BIN/dvrsim" --config "$TMP/dvr.json" --frame-rate 10 > "$TMP/dvrsim.out" &
pids+=($!)
PORT=
for _ in $(seq 100); do
  PORT=$(sed -n 's/.* on 127\.0\.0\.1:\([0-9]*\) .*/\1/p' "$TMP/dvrsim.out" | head -1)
  [ -n "$PORT" ] && break
  sleep 0.1
done
[ -n "$PORT" ] || { echo "the simulator did not start" >&2; exit 1; }

coproc XVFB { exec Xvfb -displayfd 1 -screen 0 1280x960x24 -nolisten tcp 2>/dev/null; }
pids+=("$XVFB_PID")
read -r DISPLAY_NUMBER <&"${XVFB[0]}"
export DISPLAY=:$DISPLAY_NUMBER QT_QPA_PLATFORM=xcb

echo admin | "$BIN/live-view" 127.0.0.1 "$PORT" admin "$SPLIT" > "$TMP/live-view.out" 2>&1 &
pids+=($!)
for _ in $(seq 300); do
  grep -q "streaming" "$TMP/live-view.out" && break
  sleep 0.1
done
grep -q "streaming" "$TMP/live-view.out" || { cat "$TMP/live-view.out" >&2; echo "no stream" >&2; exit 1; }
# Let the first pictures of every camera arrive.
sleep 3
ffmpeg -loglevel error -y -f x11grab -video_size 1280x960 -i "$DISPLAY" -frames:v 1 "$OUT"
echo "saved $OUT"
