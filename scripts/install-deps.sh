#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run.
# Idempotent: packages already present are skipped, and apt-get update runs once
# only when something is missing.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git lld
  # user interface (qt6-base-dev also brings Qt's printing, PrintSupport)
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev libgl-dev libqt6opengl6-dev libxkbcommon-dev libvulkan-dev
  libx11-dev
  # media
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev libxvidcore-dev
  libjpeg62-turbo-dev
  # crypto, xml, http, storage
  libssl-dev libtinyxml-dev libpugixml-dev libcurl4-openssl-dev
  libsqlite3-dev libsqlitecpp-dev libcpp-httplib-dev
  # sound
  portaudio19-dev libsndfile1-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # fonts and display for forms under test
  fonts-liberation2 xvfb xauth xdotool
  # a desktop of two monitors on one X screen for the operator's roads
  xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils
  # oracles used by tests
  ffmpeg sqlite3 openssl libspandsp-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
