#!/usr/bin/env bash
# Runs a command inside a private X session with a window manager and a session bus.
#
#   tests/x11-session.sh <command> [args...]
#
# Uses $DISPLAY when it answers, unless TAVRO_FORCE_XVFB=1; otherwise starts Xvfb on a
# free display number, with openbox as window manager. Everything it starts is torn
# down when the command ends or the script is interrupted. Exits with the command's status.
set -uo pipefail

if [[ $# -eq 0 ]]; then
  echo "usage: $0 <command> [args...]" >&2
  exit 2
fi

readonly startup_timeout_s=20

workdir=""
xvfb_pid=""
wm_pid=""
child_pid=""

log() { echo "x11-session: $*" >&2; }

stop_pid() {
  local pid=$1
  [[ -n "$pid" ]] || return 0
  kill -TERM "$pid" 2>/dev/null || return 0
  # Give it a moment to exit on its own before forcing it.
  local i
  for ((i = 0; i < 50; i++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}

cleanup() {
  # The command runs in a process group of its own; end the whole group.
  if [[ -n "$child_pid" ]] && kill -0 "$child_pid" 2>/dev/null; then
    kill -TERM -- "-$child_pid" 2>/dev/null
    stop_pid "$child_pid"
    kill -KILL -- "-$child_pid" 2>/dev/null
  fi
  stop_pid "$wm_pid"
  stop_pid "$xvfb_pid"
  [[ -n "$workdir" ]] && rm -rf "$workdir"
}

on_signal() {
  local sig=$1 code=$2
  trap - EXIT INT TERM HUP
  cleanup
  trap - "$sig"
  exit "$code"
}

trap cleanup EXIT
trap 'on_signal INT 130' INT
trap 'on_signal TERM 143' TERM
trap 'on_signal HUP 129' HUP

# Background jobs get process groups of their own, so a terminal's Ctrl-C reaches only
# this script, which then ends everything in order.
set -m

display_usable() {
  [[ -n "${DISPLAY:-}" ]] && xprop -root -display "$DISPLAY" _NET_SUPPORTING_WM_CHECK >/dev/null 2>&1
}

wm_running() {
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id #'
}

start_xvfb() {
  workdir=$(mktemp -d "${TMPDIR:-/tmp}/tavro-x11.XXXXXX") || { log "cannot create a temporary directory"; return 1; }
  export XAUTHORITY="$workdir/Xauthority"
  local cookie
  cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
  # The server loads every cookie in its authority file whatever display it names;
  # the client entry for the real display number is added once it is known.
  : >"$XAUTHORITY"
  xauth -q -f "$XAUTHORITY" add ":0" . "$cookie" || { log "xauth failed"; return 1; }

  local fdfile="$workdir/display"
  : >"$fdfile"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -auth "$XAUTHORITY" \
    3>"$fdfile" >"$workdir/xvfb.log" 2>&1 &
  xvfb_pid=$!

  local i number=""
  for ((i = 0; i < startup_timeout_s * 20; i++)); do
    if [[ $(wc -l <"$fdfile") -ge 1 ]]; then
      number=$(head -n1 "$fdfile")
      break
    fi
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.05
  done
  if [[ ! "$number" =~ ^[0-9]+$ ]]; then
    log "Xvfb did not start"
    cat "$workdir/xvfb.log" >&2
    return 1
  fi
  xauth -q -f "$XAUTHORITY" add ":$number" . "$cookie" || { log "xauth failed"; return 1; }
  export DISPLAY=":$number"
}

start_wm() {
  openbox --sm-disable >"$workdir/openbox.log" 2>&1 &
  wm_pid=$!
  local i
  for ((i = 0; i < startup_timeout_s * 20; i++)); do
    wm_running && return 0
    kill -0 "$wm_pid" 2>/dev/null || break
    sleep 0.05
  done
  log "openbox did not take over the display"
  cat "$workdir/openbox.log" >&2
  return 1
}

if [[ "${TAVRO_FORCE_XVFB:-0}" == 1 ]] || ! display_usable; then
  unset DISPLAY
  start_xvfb || exit 1
  start_wm || exit 1
fi

export GDK_BACKEND=x11
export NO_AT_BRIDGE=1
# Keep the desktop's session bus out of the private session.
unset DBUS_SESSION_BUS_ADDRESS

dbus-run-session -- "$@" &
child_pid=$!
wait "$child_pid"
status=$?
child_pid=""
exit "$status"
