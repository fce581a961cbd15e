#!/usr/bin/env bash
# Regenerates every bitmap of the shell page and the packaging icons from
# ui/tavro-logo.svg. The results are committed, so a build needs none of these tools.
set -euo pipefail

ui="$(cd "$(dirname "${BASH_SOURCE[0]}")/../ui" && pwd)"
svg="$ui/tavro-logo.svg"

need=()
command -v rsvg-convert >/dev/null || need+=(librsvg2-bin)
command -v png2icns >/dev/null || need+=(icnsutils)
command -v convert >/dev/null || need+=(imagemagick)
command -v optipng >/dev/null || need+=(optipng)
if [[ ${#need[@]} -gt 0 ]]; then
  sudo=()
  [[ $(id -u) -eq 0 ]] || sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# render <width> <height> <out>: the logo fitted into a square of side <height>
# at the left of a canvas of <width> x <height>, transparent elsewhere.
render() {
  rsvg-convert --width "$2" --height "$2" --page-width "$1" --page-height "$2" \
    --format png --output "$3" "$svg"
}

# Keeps 8-bit RGBA: the window icon decoder and the packaging tools expect it.
squeeze() {
  optipng -quiet -o2 -nb -nc -np -strip all "$@"
}

render 6000 6000 "$ui/tavro-logo.png"
render 6001 6000 "$ui/favicon.png"
mkdir -p "$ui/icons"
render 32 32 "$ui/icons/32x32.png"
render 128 128 "$ui/icons/128x128.png"
render 256 256 "$ui/icons/128x128@2x.png"
squeeze "$ui/tavro-logo.png" "$ui/favicon.png" "$ui/icons/32x32.png" "$ui/icons/128x128.png" "$ui/icons/128x128@2x.png"

for size in 16 48 512; do
  render "$size" "$size" "$work/$size.png"
done
png2icns "$ui/icons/icon.icns" "$work/16.png" "$ui/icons/32x32.png" "$work/48.png" \
  "$ui/icons/128x128.png" "$ui/icons/128x128@2x.png" "$work/512.png" >/dev/null
convert "$work/16.png" "$ui/icons/32x32.png" "$work/48.png" "$ui/icons/128x128@2x.png" "$ui/icons/icon.ico"
