#!/usr/bin/env bash
# Draws the skin's pictures again from their drawing code
# (src/controls/skinart) into resources/skin. Run it after changing or adding
# a picture there, and commit the pictures with the code.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=${BUILD_DIR:-build}
JOBS=${JOBS:-3}

cmake -S . -B "$BUILD_DIR" -G Ninja >/dev/null
cmake --build "$BUILD_DIR" -j "$JOBS" --target skinart

find resources/skin -name '*.png' -delete
"$BUILD_DIR"/bin/skinart resources/skin
find resources/skin -type d -empty -delete
echo "skin pictures: $(find resources/skin -name '*.png' | wc -l)"
