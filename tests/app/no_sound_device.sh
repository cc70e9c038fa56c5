#!/bin/sh
# The game's own executable on a machine without a sound device: the sound library is given ALSA alone and
# ALSA no configuration, so that no device can be opened whatever the machine has. The game tries once, keeps
# ALSA's errors out of its log, and says in one line of its own that it plays without sound; the sound
# library's own errors stay out too, unless the user asks for them (ALSOFT_LOGLEVEL), and then they show the
# one attempt.
set -eu
exe="$1"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT

# Runs the game headless for a second, with the environment entries given; its messages go to $home/out.
run() {
  status=0
  env -u ALSOFT_LOGLEVEL XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
    XDG_CACHE_HOME="$home/cache" IOSKIT_BACKEND=headless IOSKIT_FRAMES=60 ALSOFT_DRIVERS=alsa ALSA_CONFIG_PATH=/dev/null "$@" "$exe" \
    >"$home/out" 2>&1 || status=$?
  cat "$home/out"
  [ "$status" -eq 0 ] || { echo "the game ended with status $status"; exit 1; }
}
lines() { grep -c "$1" "$home/out" || true; }
expect() {  # what, pattern, count
  [ "$(lines "$2")" -eq "$3" ] || { echo "expected $3 line(s) $1, found $(lines "$2")"; exit 1; }
}

run
expect "about sound" "[Ss]ound\|[Aa]udio" 1
expect "of the sound library or ALSA" "^AL lib\|^ALSA lib" 0

run ALSOFT_LOGLEVEL=1
[ "$(lines "^AL lib: (EE)")" -le 1 ] || { echo "the device was tried more than once"; exit 1; }
expect "of ALSA" "^ALSA lib" 0
expect "of the game about sound" "^pelvarin: audio" 1
echo "one attempt, one line"
