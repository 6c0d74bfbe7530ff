#!/usr/bin/env bash
# Saves a picture of the two-way audio dialog in a running call with a
# simulated DVR: the simulator (its voice server on a loopback address of its
# own) and the voice-call sample with stand-in sound devices, under their own
# Xvfb, with throw-away user folders.
#   scripts/screenshot-voice-call.sh [out.png]
set -euo pipefail
cd "$(dirname "$0")/.."

OUT=${1:-voice-call.png}
BIN=${BUILD_DIR:-build}/bin
for program in voice-call dvrsim; do
  [ -x "$BIN/$program" ] || { echo "build $program first (scripts/test.sh or cmake --build build)" >&2; exit 1; }
done

. scripts/lib/throwaway-session.sh

ADDRESS=127.0.94.56
cat > "$TMP/dvr.json" <<JSON
{"dvrs": [{"name": "Front Gate", "port": 0, "user": "admin", "password": "admin",
           "voice_address": "$ADDRESS", "voice_port": 9456}]}
JSON
"$BIN/dvrsim" --config "$TMP/dvr.json" > "$TMP/dvrsim.out" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  grep -q "127\.0\.0\.1:" "$TMP/dvrsim.out" && break
  sleep 0.1
done

coproc XVFB { exec Xvfb -displayfd 1 -screen 0 640x400x24 -nolisten tcp 2>/dev/null; }
pids+=("$XVFB_PID")
read -r DISPLAY_NUMBER <&"${XVFB[0]}"
export DISPLAY=:$DISPLAY_NUMBER QT_QPA_PLATFORM=xcb

"$BIN/voice-call" "Front Gate" "$ADDRESS" admin admin --fake-sound --start > "$TMP/voice-call.out" 2>&1 &
pids+=($!)
# Let the call connect and its duration count a few seconds.
sleep 4
ffmpeg -loglevel error -y -f x11grab -video_size 640x400 -i "$DISPLAY" -frames:v 1 "$OUT"
echo "saved $OUT"
