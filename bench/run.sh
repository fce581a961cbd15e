#!/usr/bin/env bash
# `make bench`: the workstation against Chromium with three tabs, on one private
# X display and the heavy demo portal, several rounds in alternation. Results go
# to bench/results/ (latest.md, latest.csv, latest.json, latest-runs.csv, latest.png).
#
# Environment: BENCH_ROUNDS (3), BENCH_IDLE_SECONDS (60), BENCH_SETTLE_SECONDS (10),
# BENCH_SWITCHES (50), BENCH_CLIPBOARD_READS (100), BENCH_BUILD_DIR (build/dev),
# BENCH_LOAD_LIMIT (0.5) and BENCH_LOAD_WAIT (600): how long to wait, in seconds,
# for the load average to fall below the limit before measuring anyway.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --bench

build=${BENCH_BUILD_DIR:-build/dev}
cmake --build "$build" --target tavro tavro_demo_portal tavro_clipboard_bench >/dev/null

# Other work on the machine skews every timing; wait a bounded time for quiet.
limit=${BENCH_LOAD_LIMIT:-0.5}
deadline=$((SECONDS + ${BENCH_LOAD_WAIT:-600}))
load() { cut -d' ' -f1 /proc/loadavg; }
while awk -v l="$(load)" -v m="$limit" 'BEGIN { exit !(l >= m) }' && ((SECONDS < deadline)); do
  echo "bench: load average $(load), waiting for < $limit" >&2
  sleep 15
done

out=bench/results
mkdir -p "$out"
export BENCH_OUT=$(realpath "$out")
export TAVRO_BUILD_DIR=$(realpath "$build")
export TAVRO_BIN=$TAVRO_BUILD_DIR/app/tavro
export TAVRO_DEMO_PORTAL_BIN=$TAVRO_BUILD_DIR/demo/tavro_demo_portal
export TAVRO_CLIPBOARD_BENCH_BIN=$TAVRO_BUILD_DIR/bench/tavro_clipboard_bench
export TAVRO_FORCE_XVFB=1

# The demo portal's port is shared with the end-to-end tests.
flock /tmp/tavro-demo-port.lock bash -c '
  export BENCH_LOAD_BEFORE=$(cut -d" " -f1-3 /proc/loadavg)
  tests/x11-session.sh python3 bench/bench.py'
python3 bench/report.py "$out"
echo "bench: results in $out/latest.md and $out/latest.png"
