#!/usr/bin/env bash
# Builds the optimised benchmarks (build-bench, Release) and prints one table of the
# performance figures: each demo machine's frame through the GL device against the bare
# OpenGL reference, the start-up against a bare SDL2 + GL first frame, the longest loading
# frame at the display's rate, and the peak memory after a minute of play (needs Xvfb and
# xdotool). Runs headless on Mesa llvmpipe with 4 rasteriser threads. Not run by CI.
#   scripts/bench.sh [benchmark filter]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
dir="$here/build-bench"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null KK_HEADLESS=1 LP_NUM_THREADS=4
cmake -S "$here" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DKK_BENCH=ON >/dev/null
cmake --build "$dir" -j"${KK_BENCH_JOBS:-8}" --target datas bench_machine_frame bench_startup klimperkaste3 >/dev/null
filter="${1:-.}"
frames="$("$dir/bench/bench_machine_frame" --benchmark_filter="$filter" 2>/dev/null)"
startup="$("$dir/bench/bench_startup" --benchmark_filter="$filter" 2>/dev/null)"
echo "== figures ($(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg))"
# The tables each program prints after its benchmarks.
sed -n '/^machine frame/,$p' <<<"$frames"
echo
sed -n '/^start-up and memory/,$p' <<<"$startup"
