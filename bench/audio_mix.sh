#!/usr/bin/env bash
# Plays looping music with two effects over it through OpenAL's wave writer and checks the file's
# levels with sox: the music band (around 220 Hz) sounds throughout, the effect band (around 1 kHz)
# only while an effect plays (1.0-1.3 s and 2.0-2.3 s), and both together there.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
command -v sox >/dev/null || { echo "audio_mix: sox is needed" >&2; exit 2; }
if [[ ! -f build/bench/CMakeCache.txt ]]; then cmake --preset bench >/dev/null; fi
cmake --build build/bench --target bench_audio_mix -j "$(nproc 2>/dev/null || echo 2)" >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cat >"$work/alsoft.conf" <<CONF
[general]
drivers = wave
frequency = 44100
channels = stereo
sample-type = int16
[wave]
file = $work/mix.wav
CONF
ALSOFT_CONF="$work/alsoft.conf" ALSOFT_DRIVERS=wave build/bench/bin/bench_audio_mix --wave-mix "$work" 3.0

# RMS of one band of a stretch of the file: rms START LENGTH LOW-HIGH
rms() {
  sox "$work/mix.wav" -n trim "$1" "$2" remix 1 sinc "$3" stat 2>&1 | awk '/RMS +amplitude/ {print $3}'
}

# The writer starts with the device, a little before the music, so the effects are found rather than
# expected at fixed times: scan the file in 50 ms windows.
duration=$(soxi -D "$work/mix.wav")
echo "levels of the mix ($duration s), 50 ms windows: time, music band, effect band"
table="$work/levels.txt"
: >"$table"
t=0.10
while awk -v t="$t" -v d="$duration" 'BEGIN { exit !(t + 0.2 < d) }'; do
  printf '%s %s %s\n' "$t" "$(rms "$t" 0.05 180-260)" "$(rms "$t" 0.05 900-1100)" >>"$table"
  t=$(awk -v t="$t" 'BEGIN { printf "%.2f", t + 0.05 }')
done
awk '{ printf "  %5.2f  %8.5f  %8.5f\n", $1, $2, $3 }' "$table"

# Music everywhere once it started; effect band either clearly on (> 0.02) or clearly off (< 0.005); two bursts of
# about 0.3 s whose starts lie about 1 s apart, each with the music still under it.
awk '
  { music[NR] = $2; fx[NR] = $3; time[NR] = $1 }
  END {
    fail = 0; bursts = 0; on = 0; minMusic = 1; minMusicUnderFx = 1
    # The file starts with the device, a moment before the music does.
    first = 1
    while (first <= NR && music[first] < 0.01 && fx[first] < 0.005) first++
    printf "music starts at %.2f s (want before 0.5)\n", time[first]; if (time[first] > 0.5) fail = 1
    first++  # the window the music starts in is partly silent
    for (i = first; i <= NR; i++) {
      if (music[i] < minMusic) minMusic = music[i]
      if (fx[i] > 0.02) {
        if (music[i] < minMusicUnderFx) minMusicUnderFx = music[i]
        if (!on) { bursts++; start[bursts] = time[i]; len[bursts] = 0 }
        on = 1; len[bursts] += 0.05
      } else if (fx[i] < 0.005) {
        on = 0
      }
    }
    printf "music band: lowest %.4f (want > 0.01)\n", minMusic; if (minMusic <= 0.01) fail = 1
    printf "effect bursts: %d (want 2)\n", bursts; if (bursts != 2) fail = 1
    for (b = 1; b <= bursts; b++) {
      printf "  burst %d at %.2f s, %.2f s long (want 0.2 to 0.4)\n", b, start[b], len[b]
      if (len[b] < 0.2 || len[b] > 0.4) fail = 1
    }
    if (bursts == 2) {
      printf "gap between the effects: %.2f s (want 0.85 to 1.15)\n", start[2] - start[1]
      if (start[2] - start[1] < 0.85 || start[2] - start[1] > 1.15) fail = 1
    }
    printf "music under the effects: lowest %.4f (want > 0.01)\n", minMusicUnderFx; if (minMusicUnderFx <= 0.01) fail = 1
    print (fail ? "FAIL" : "ok: the effects sound over the music")
    exit fail
  }' "$table"
