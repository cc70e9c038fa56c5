#!/usr/bin/env bash
# The game in a real window, from a fresh clone: `./dev play` under a virtual X display of its own, the window
# checked for its size, then mouse clicks sent with xdotool: Play on the home screen, and, once the play screen
# is up, a click that shoots the claw. A screenshot after each step goes to the output folder.
#   tools/window_check.sh [OUTPUT_FOLDER]     (default build/window-check)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
OUT="$(realpath -m "${1:-$ROOT/build/window-check}")"
mkdir -p "$OUT"
for tool in Xvfb xdotool xwd convert git; do
  command -v "$tool" >/dev/null || { echo "window check: $tool is missing" >&2; exit 2; }
done

clone="$(mktemp -d "$OUT/clone.XXXXXX")"
source "$ROOT/tools/windowed.sh"
game=""
cleanup() {
  [[ -n "$game" ]] && kill "$game" 2>/dev/null || true
  stop_virtual_display
  rm -rf "$clone"
}
trap cleanup EXIT
start_virtual_display
export DISPLAY="$VIRTUAL_DISPLAY"

git clone -q "$ROOT" "$clone/pelvarin"
# The build may take a while on a fresh clone; the game starts when it is done.
(cd "$clone/pelvarin" && ./dev play >"$OUT/play.log" 2>&1) &
game=$!
window=""
for _ in $(seq 1800); do
  window="$(xdotool search --name '^pelvarin$' 2>/dev/null | head -1 || true)"
  [[ -n "$window" ]] && break
  kill -0 "$game" 2>/dev/null || { echo "window check: the game stopped; see $OUT/play.log" >&2; exit 1; }
  sleep 1
done
[[ -n "$window" ]] || { echo "window check: no window" >&2; exit 1; }

shot() { xwd -id "$window" -display "$DISPLAY" | convert xwd:- "$OUT/$1.png"; }
click() {  # x y in window pixels
  xdotool mousemove --window "$window" "$1" "$2" mousedown 1
  sleep 0.1
  xdotool mouseup 1
}

sleep 2
geometry="$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')"
echo "window: $geometry"
[[ "$geometry" == "1136x640" ]] || { echo "window check: expected 1136x640" >&2; exit 1; }
shot 1-home
click "${PLAY_X:-800}" "${PLAY_Y:-295}"   # Play
sleep 3                                   # the goal screen hands over after two seconds
shot 2-play
sleep 1
click 568 400                             # shoots the claw
sleep 0.4
shot 3-claw-out
echo "window check: screenshots in $OUT"
