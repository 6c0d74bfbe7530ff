#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, ASan and UBSan in build-fuzz
# and runs each for a bounded time. A crash, leak or sanitizer report stops
# that target and leaves the input in build-fuzz/artifacts; the script then
# exits 1.
#
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
#   SECONDS  time per target (default 180)
#   TARGET   fuzz_* names (default: every target)
# FUZZ_JOBS=N runs N targets at once (default 1); JOBS sets the build's -j.
# Each target's line gives its runs and inputs a second.
set -euo pipefail
cd "$(dirname "$0")/.."

SECONDS_PER_TARGET=${1:-180}
shift || true

scripts/install-deps.sh
# The fuzzing toolchain is needed here only, never by the ordinary build.
if ! command -v clang++ >/dev/null; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends clang
fi

BUILD_DIR=${FUZZ_BUILD_DIR:-build-fuzz}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DVELMORA_FUZZ=ON -DVELMORA_BUILD_TESTS=OFF -DVELMORA_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$BUILD_DIR" -j "${JOBS:-3}" --target fuzz_all

if [ $# -gt 0 ]; then
  targets=("$@")
else
  mapfile -t targets < <(grep -v '^$' "$BUILD_DIR/fuzzers.txt")
fi

# The targets never touch the user's own files.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:symbolize=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

seeds=$BUILD_DIR/seeds
rm -rf "$seeds"
"$BUILD_DIR/bin/velmora_fuzz_seeds" "$seeds" >/dev/null

run_one() {
  local t=$1
  mkdir -p "$BUILD_DIR/corpus/$t" "$BUILD_DIR/artifacts" "$BUILD_DIR/logs"
  local inputs=("$BUILD_DIR/corpus/$t")
  [ -d "fuzz/corpus/$t" ] && inputs+=("fuzz/corpus/$t")
  [ -d "$seeds/$t" ] && inputs+=("$seeds/$t")
  if "$BUILD_DIR/bin/$t" -max_total_time="$SECONDS_PER_TARGET" -timeout=25 -rss_limit_mb=2560 \
      -print_final_stats=1 -artifact_prefix="$BUILD_DIR/artifacts/$t-" "${inputs[@]}" \
      >"$BUILD_DIR/logs/$t.log" 2>&1; then
    local runs rate
    runs=$(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$BUILD_DIR/logs/$t.log" | grep -o '[0-9]*$')
    rate=$(grep -m1 -o 'stat::average_exec_per_sec: *[0-9]*' "$BUILD_DIR/logs/$t.log" | grep -o '[0-9]*$')
    # Below a thousand inputs a second a target barely searches: its time
    # goes elsewhere than the parser (files, folders, syncs).
    local slow=""
    if [ "${rate:-0}" -lt 1000 ]; then slow="  (slow: under 1000 a second)"; fi
    printf 'ok      %-32s %10s runs %8s inputs/s%s\n' "$t" "$runs" "$rate" "$slow"
  else
    echo "FAILED  $t (log: $BUILD_DIR/logs/$t.log)"
    return 1
  fi
}
export -f run_one
export BUILD_DIR SECONDS_PER_TARGET seeds

echo "fuzzing ${#targets[@]} targets for ${SECONDS_PER_TARGET} s each..."
if printf '%s\n' "${targets[@]}" | xargs -P "${FUZZ_JOBS:-1}" -I{} bash -c 'run_one {}'; then
  echo "no findings"
else
  echo "findings: see $BUILD_DIR/artifacts and $BUILD_DIR/logs"
  exit 1
fi
