#!/bin/sh
# The game's own executable, run headless for a few seconds of frames from an empty user folder: it
# launches, draws its home screen, and ends cleanly (exit status 0, its last frame captured, no leak and
# no sound device left open; the caller checks the messages).
set -eu
exe="$1"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
status=0
XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" IOSKIT_FRAMES=120 \
  IOSKIT_CAPTURE="$home/last.png" "$exe" >"$home/out" 2>&1 || status=$?
cat "$home/out"
[ "$status" -eq 0 ] || { echo "the game ended with status $status"; exit 1; }
[ -s "$home/last.png" ] || { echo "the game drew no frame"; exit 1; }
