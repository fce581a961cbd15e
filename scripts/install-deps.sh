#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need.
# Idempotent and quick when everything is already there.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config
  libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev
  nlohmann-json3-dev libbrotli-dev libgtest-dev googletest
  libayatana-appindicator3-dev
  # web-process sandbox
  bubblewrap xdg-dbus-proxy
  # headless display, window manager and user-level drivers for tests and `make run`
  xvfb xauth openbox xdotool xclip x11-utils imagemagick dbus dbus-x11
  at-spi2-core fonts-dejavu-core
  # printing checks and the end-to-end test driver
  poppler-utils python3
)

# The fuzz targets need clang and its sanitizer runtime; nothing else does.
if [[ "${1:-}" == --fuzz ]]; then
  packages+=(clang libclang-rt-14-dev)
fi

# Benchmarks compare against the distribution's browser and draw a chart.
if [[ "${1:-}" == --bench ]]; then
  packages+=(chromium gnuplot-nox)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [[ "$status" == installed ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "installing: ${missing[*]}" >&2
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
