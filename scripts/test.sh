#!/usr/bin/env bash
# Builds the whole project and runs the test suite (benchmarks excluded).
#   scripts/test.sh [--sanitize address|thread] [ctest arguments]
# --sanitize builds every target with AddressSanitizer and the undefined
# behaviour checks (address) or ThreadSanitizer (thread) in a folder of its
# own (build-asan, build-tsan) and runs the whole suite there: any report
# fails the test it came from.
set -euo pipefail
cd "$(dirname "$0")/.."

SANITIZE=""
if [ "${1:-}" = "--sanitize" ]; then
  SANITIZE=${2:-}
  shift 2 || { echo "usage: $0 [--sanitize address|thread] [ctest arguments]" >&2; exit 2; }
  case "$SANITIZE" in
    address) DEFAULT_BUILD_DIR=build-asan ;;
    thread) DEFAULT_BUILD_DIR=build-tsan ;;
    *) echo "--sanitize takes address or thread, not '$SANITIZE'" >&2; exit 2 ;;
  esac
fi

scripts/install-deps.sh

BUILD_DIR=${BUILD_DIR:-${DEFAULT_BUILD_DIR:-build}}
JOBS=${JOBS:-$(nproc)}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-Ci} -DVELMORA_SANITIZE="$SANITIZE"
cmake --build "$BUILD_DIR" -j "$JOBS" ${BUILD_TARGETS:+--target $BUILD_TARGETS}

# Forms run on the offscreen platform; the few tests that need a real X
# server start their own Xvfb.
export QT_QPA_PLATFORM=offscreen
if [ -n "$SANITIZE" ]; then
  . tools/sanitizers/environment.sh
fi
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" --timeout 600 "$@"
