#!/usr/bin/env bash
# Runs velmora for a long while as an operator would (tests/roads/Soak.cpp):
# four simulated DVRs of 16 cameras, the main window and the monitor window
# on two monitors of an X server of its own, split layouts in turn every two
# seconds, enlarging, tours, events-to-zoom, saved views, the alias editor
# and a DVR dropping every minute; then Quit. Not part of the suite.
# --operator runs the operator's checks instead: 16 cameras in the 64
# windows for [minutes] (10 unless given) then 100 switches to and from
# them; "/" and ":" typed into the alias editor 20 times.
#   scripts/soak.sh [minutes] [--sanitize address|thread] [--operator]
# Prints the report (resident memory and still windows at each minute, the
# exit) and the sanitizer reports; exits non-zero when anything failed.
set -euo pipefail
cd "$(dirname "$0")/.."

MINUTES=""
SANITIZE=""
FILTER=Soak.VelmoraRunsTheWholeLoadAndQuits
while [ $# -gt 0 ]; do
  case "$1" in
    --sanitize) SANITIZE=${2:-}; shift 2 || true ;;
    --operator) FILTER='Soak.AnOperator*'; shift ;;
    [0-9]*) MINUTES=$1; shift ;;
    *) echo "usage: $0 [minutes] [--sanitize address|thread] [--operator]" >&2; exit 2 ;;
  esac
done
case "$SANITIZE" in
  "") DEFAULT_BUILD_DIR=build ;;
  address) DEFAULT_BUILD_DIR=build-asan ;;
  thread) DEFAULT_BUILD_DIR=build-tsan ;;
  *) echo "--sanitize takes address or thread, not '$SANITIZE'" >&2; exit 2 ;;
esac

BUILD_DIR=${BUILD_DIR:-$DEFAULT_BUILD_DIR}
JOBS=${JOBS:-$(nproc)}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-Ci} -DVELMORA_SANITIZE="$SANITIZE" >/dev/null
cmake --build "$BUILD_DIR" -j "$JOBS" --target velmora velmora-sample-profile velmora_soak

OUT=${SOAK_OUT:-$BUILD_DIR/soak-$(date +%Y%m%d-%H%M%S)}
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)
if [ -n "$SANITIZE" ]; then
  . tools/sanitizers/environment.sh
  # Reports go to files as well, so the ones of velmora (a process of the
  # soak's) are counted here.
  export ASAN_OPTIONS="$ASAN_OPTIONS:log_path=$OUT/sanitizer"
  # The sanitizer keeps every distinct allocation stack for good. Walked by
  # frame pointers through Qt, FFmpeg and the C library, built without them,
  # nearly every stack is new: about 27 MB a minute under this load, which
  # the memory check would count as velmora's. The slower unwinder gives
  # each place one stack.
  export ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=0"
  export UBSAN_OPTIONS="$UBSAN_OPTIONS:log_path=$OUT/sanitizer"
  export TSAN_OPTIONS="$TSAN_OPTIONS:log_path=$OUT/sanitizer"
fi

echo "soak: $FILTER, ${MINUTES:-its own} minutes${SANITIZE:+ with the $SANITIZE sanitizer}; report in $OUT"
status=0
env VELMORA_SOAK_REPORT="$OUT/report.txt" VELMORA_ROAD_PICTURES="$OUT" ${MINUTES:+VELMORA_SOAK_MINUTES=$MINUTES} \
  "$BUILD_DIR/bin/velmora_soak" --gtest_filter="$FILTER" > "$OUT/soak.log" 2>&1 || status=$?

echo "---- report"
cat "$OUT/report.txt" 2>/dev/null || true
reports=$(find "$OUT" -name 'sanitizer*' -size +0 | wc -l)
echo "---- sanitizer reports: $reports"
for f in $(find "$OUT" -name 'sanitizer*' -size +0); do
  echo "== $f"; head -40 "$f"
done
grep -E "^\[  (FAILED|PASSED|SKIPPED) " "$OUT/soak.log" || tail -20 "$OUT/soak.log"
if [ "$status" -ne 0 ] || [ "$reports" -ne 0 ]; then
  echo "soak: FAILED (exit $status, $reports sanitizer reports); log in $OUT/soak.log"
  exit 1
fi
echo "soak: passed"
