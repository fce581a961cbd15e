#!/usr/bin/env bash
# Starts the demo portal on 127.0.0.1 and the workstation against it.
# Without a display, runs both in a private X session, saves a screenshot once
# the three portals have loaded, prints its path and stops.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/dev
port=47631
run_dir=$build/run
mkdir -p "$run_dir"
log=$run_dir/portal.log
: >"$log"

"$build/demo/tavro_demo_portal" --port "$port" --log "$log" &
portal_pid=$!
trap 'kill $portal_pid 2>/dev/null || true' EXIT

if [[ -n "${DISPLAY:-}" ]] && xprop -root >/dev/null 2>&1; then
  "$build/app/tavro"
  exit $?
fi

screenshot=$(realpath -m "$run_dir/screenshot.png")
TAVRO_SCREENSHOT="$screenshot" TAVRO_PORTAL_LOG="$log" TAVRO_BIN="$build/app/tavro" \
  tests/x11-session.sh bash -c '
    "$TAVRO_BIN" &
    app=$!
    for _ in $(seq 1 300); do
      loaded=$(grep -c "\"kind\":\"loaded\"" "$TAVRO_PORTAL_LOG" || true)
      [[ $loaded -ge 3 ]] && break
      sleep 0.1
    done
    # Let the last frame reach the screen before taking the picture.
    sleep 1
    import -window root "$TAVRO_SCREENSHOT"
    kill $app 2>/dev/null; wait $app 2>/dev/null || true'
echo "screenshot: $screenshot"
