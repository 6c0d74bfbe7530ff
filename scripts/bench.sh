#!/usr/bin/env bash
# Builds and runs the benchmarks (all, or those whose name matches $1).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# Its own optimised build folder without tests, so it neither rebuilds the
# test build in another configuration nor builds the tests again.
BUILD_DIR=${BUILD_DIR:-build-bench}
BUILD_TYPE=${BUILD_TYPE:-Release}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" -DVELMORA_BUILD_TESTS=OFF >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
for b in "$BUILD_DIR"/bin/bench_*; do
  [ -x "$b" ] || continue
  case "$(basename "$b")" in *${1:-}*) ;; *) continue ;; esac
  echo "== $(basename "$b")"
  "$b"
done
