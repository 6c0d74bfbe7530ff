#!/usr/bin/env bash
# Builds the system and starts it: the DVR simulator with its sample fleet and
# the operator's program against it. Without a display it runs under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

BUILD_DIR=${BUILD_DIR:-build-run}
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
# Its own build folder, without tests, so it never fights the test build.
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} \
  -DVELMORA_BUILD_TESTS=OFF -DVELMORA_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)"

BIN="$BUILD_DIR/bin"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT

if [ -x "$BIN/dvrsim" ]; then
  "$BIN/dvrsim" --config tools/dvrsim/sample.json &
  pids+=($!)
  sleep 1
fi

launch() {
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1920x1080x24" "$@"
  else
    "$@"
  fi
}

# velmora, with a profile of the simulated DVRs for a user who has none: it
# opens by itself and shows the first DVR's cameras. RUN=live-view starts the
# live-view sample on the first DVR instead, RUN=playback the playback
# sample on the first DVR's recordings, RUN=fennick the backup program
# copying the simulated DVRs' recordings into ~/VelmoraBackup (BACKUP_DIR).
if [ "${RUN:-}" = playback ] && [ -x "$BIN/playback" ]; then
  launch "$BIN/playback" 127.0.0.1 18081 admin admin
elif [ "${RUN:-}" = fennick ] && [ -x "$BIN/fennick" ]; then
  BACKUP_DIR=${BACKUP_DIR:-$HOME/VelmoraBackup}
  mkdir -p "$BACKUP_DIR"
  if [ -x "$BIN/velmora-sample-profile" ]; then
    "$BIN/velmora-sample-profile" --simulator tools/dvrsim/sample.json --backup "$BACKUP_DIR" \
      --fennick "$(cd "$BIN" && pwd)/fennick"
  fi
  launch "$BIN/fennick"
elif [ "${RUN:-velmora}" = velmora ] && [ -x "$BIN/velmora" ]; then
  if [ -x "$BIN/velmora-sample-profile" ]; then
    "$BIN/velmora-sample-profile" --simulator tools/dvrsim/sample.json
  fi
  launch "$BIN/velmora"
elif [ -x "$BIN/live-view" ]; then
  LIVE_VIEW_PASSWORD=admin launch "$BIN/live-view" 127.0.0.1 18081 admin 16
elif [ -x "$BIN/dvrsim" ]; then
  echo "velmora is not built yet: the DVR simulator runs alone (Ctrl+C ends it)."
  wait "${pids[0]}"
else
  echo "Nothing runnable is built yet." >&2
  exit 1
fi
