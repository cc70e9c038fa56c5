# shellcheck shell=bash
# Sourced by the scripts that run a program in a real window (./dev bench, bench/frame_rounds.sh,
# tools/window_check.sh): a virtual X display of their own, so that nothing depends on a desktop.
#
#   start_virtual_display   starts Xvfb on the first free display from :90 and waits (5 s at most) for its
#                           socket; sets VIRTUAL_DISPLAY (":N") and VIRTUAL_DISPLAY_PID (the X server)
#   stop_virtual_display    stops it again; nothing when none is running
#
# Whether Xvfb is installed is the caller's to check: each says in its own words what it skips without it.

start_virtual_display() {
  local n=90
  while [[ -e "/tmp/.X$n-lock" || -e "/tmp/.X11-unix/X$n" ]]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  VIRTUAL_DISPLAY_PID=$!
  # shellcheck disable=SC2034  # read by the scripts that source this file
  VIRTUAL_DISPLAY=":$n"
  for _ in $(seq 50); do
    [[ -e "/tmp/.X11-unix/X$n" ]] && break
    sleep 0.1
  done
}

stop_virtual_display() {
  [[ -n "${VIRTUAL_DISPLAY_PID:-}" ]] || return 0
  kill "$VIRTUAL_DISPLAY_PID" 2>/dev/null || true
  wait "$VIRTUAL_DISPLAY_PID" 2>/dev/null || true
  VIRTUAL_DISPLAY_PID=""
}
