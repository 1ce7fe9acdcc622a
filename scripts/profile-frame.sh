#!/usr/bin/env bash
# Profiles the machine frame benchmark with perf (Debian package linux-perf) and prints
# where the CPU time goes: llvmpipe's rasteriser threads (generated fragment code, the
# driver's tile routines) against the calling thread (the driver's vertex processing,
# set-up and binning, our device layer, the game and framework code, the bare reference).
#   scripts/profile-frame.sh [benchmark filter]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
dir="$here/build-bench"
command -v perf >/dev/null || { echo "perf is not installed (apt-get install linux-perf)" >&2; exit 1; }
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null KK_HEADLESS=1 LP_NUM_THREADS=${LP_NUM_THREADS:-4}
cmake -S "$here" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DKK_BENCH=ON >/dev/null
cmake --build "$dir" -j"${KK_BENCH_JOBS:-8}" --target datas bench_machine_frame >/dev/null
data="$(mktemp -d)/perf.data"
perf record -q -F 2000 -o "$data" "$dir/bench/bench_machine_frame" --benchmark_filter="${1:-.}" >/dev/null 2>&1
# One line a (thread, object, symbol) with its count of samples.
perf report -i "$data" -n --no-children -g none --sort comm,dso,sym 2>/dev/null | grep -v '^#' | grep '%' |
  awk '{
    samples = $2; total += samples; thread = ($3 ~ /^llvmpipe/) ? "rasteriser threads" : "calling thread";
    dso = $4; line = $0; part = dso;
    if (dso ~ /JIT/) part = (thread == "rasteriser threads") ? "generated fragment code" : "generated vertex code";
    else if (dso ~ /swrast_dri/) part = (thread == "rasteriser threads") ? "driver tile routines" : "driver vertex processing, set-up, binning";
    else if (dso ~ /^bench_machine/) {
      if (line ~ /kktest::BareGl/) part = "bare reference";
      else if (line ~ /plat::.*(Device|Gl|Texture|Buffer|Resource)/) part = "our device layer";
      else part = "game and framework code";
    } else if (dso ~ /kernel/) part = "kernel (waits, scheduling)";
    else if (dso ~ /libc|libstdc|libm/) part = "C and C++ run-time";
    else part = "other libraries (loading the machines)";
    s[thread "|" part] += samples;
  } END { for (k in s) { split(k, a, "|"); printf "%7.2f%%  %-20s %s\n", 100 * s[k] / total, a[1], a[2] } }' | sort -rn
rm -rf "$(dirname "$data")"
