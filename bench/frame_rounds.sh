#!/usr/bin/env bash
# The frame benchmarks' timing rounds, as users run the programs (no allocator setting, no pinning):
#   1. bench_window_frames --rounds N under a virtual X display of its own: the engine's Sprite and
#      SpriteBatchNode scenes at 1,000, 5,000 and 20,000 sprites against the plain GLES2 program, wall and
#      main-thread CPU per frame (median [min-max] of the rounds), heap allocations per steady frame and
#      brk/mmap/munmap calls per frame, then the start-up;
#   2. bench_play_screen, N repetitions of the whole play-screen frame (CPU = the main thread's);
#   3. bench_pelvarin_level, N times: start-up, a level's main-thread CPU per frame, peak memory, heap.
#
#   bench/frame_rounds.sh [ROUNDS] [--scenes TEXT]     ROUNDS defaults to 3; --scenes goes to step 1
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
rounds=3
if [[ $# -gt 0 && "$1" =~ ^[0-9]+$ ]]; then
  rounds="$1"
  shift
fi
if [[ ! -f build/bench/CMakeCache.txt ]]; then cmake --preset bench >/dev/null; fi
cmake --build build/bench -j "$(nproc 2>/dev/null || echo 2)" \
  --target bench_window_frames window_plain bench_play_screen bench_pelvarin_level >/dev/null
bin=build/bench/bin
echo "frame rounds: $rounds, load $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"

echo "== bench_window_frames"
if command -v Xvfb >/dev/null 2>&1; then
  source "$ROOT/tools/windowed.sh"
  trap stop_virtual_display EXIT
  start_virtual_display
  DISPLAY="$VIRTUAL_DISPLAY" BENCH_X_SERVER_PID="$VIRTUAL_DISPLAY_PID" "$bin/bench_window_frames" \
    --rounds "$rounds" "$@"
else
  echo "skipped: no virtual X display (Xvfb is not installed)"
fi

export MESA_GLES_VERSION_OVERRIDE=2.0 ALSOFT_DRIVERS=null IOSKIT_BACKEND=headless
echo "== bench_play_screen"
(cd "$bin" && ./bench_play_screen --benchmark_filter='BM_PlayScreenFrame' --benchmark_repetitions="$rounds")
echo "== bench_pelvarin_level"
for round in $(seq "$rounds"); do
  echo "-- round $round"
  (cd "$bin" && ./bench_pelvarin_level)
done
echo "load now $(cut -d' ' -f1-3 /proc/loadavg)"
