#!/usr/bin/env bash
# Saves pictures of the environment setup's tabs (with the alarm rule list
# and its tree), the rule wizard's three pages, the multi-screen setup and
# the main window in automatic event-to-zoom over simulated DVRs, the newest
# camera large, on Qt's offscreen platform; then the DVR setup window under
# Xvfb over simulated DVRs that answer, refuse the login and stay silent,
# with its alias, alarm and Health Status pages. Throw-away user folders;
# nothing is kept but the pictures.
#   scripts/screenshot-setup.sh [folder]
set -euo pipefail
cd "$(dirname "$0")/.."

OUT=${1:-screenshots}
BIN=${BUILD_DIR:-build}/bin
[ -x "$BIN/velmora-setup-pictures" ] || { echo "build velmora-setup-pictures first (cmake --build build)" >&2; exit 1; }
mkdir -p "$OUT"

. scripts/lib/throwaway-session.sh

QT_QPA_PLATFORM=offscreen "$BIN/velmora-setup-pictures" "$OUT"

# The DVR setup window is a real window under its own Xvfb: DVRs that
# answer, refuse the login and stay silent, and the Health Status page.
start_xvfb
"$BIN/velmora-setup-pictures" --dvr-setup "$OUT"
