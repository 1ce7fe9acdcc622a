#!/usr/bin/env bash
# Installs what is needed, builds, generates the demo data and runs every test:
# the normal build, the sanitizer build (ASan + UBSan) and a short run of each fuzzer.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/install-deps.sh"

# Headless: no window on a display, no sound device, message boxes go to stderr.
export SDL_VIDEODRIVER=offscreen
export SDL_AUDIODRIVER=dummy
export ALSOFT_DRIVERS=null
export KK_HEADLESS=1
jobs="$(nproc)"

# Warnings are errors in every CI build (a user's own Release build keeps them warnings).
bash "$here/scripts/build.sh" "$here/build" -DKK_WERROR=ON
ctest --test-dir "$here/build" --output-on-failure -j"$jobs"

# The optimised configuration a user builds, with the benchmarks: it must compile cleanly.
bash "$here/scripts/build.sh" "$here/build-release" -DCMAKE_BUILD_TYPE=Release -DKK_WERROR=ON -DKK_TESTS=OFF

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export LSAN_OPTIONS="suppressions=$here/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
bash "$here/scripts/build.sh" "$here/build-asan" -DKK_SANITIZE=ON -DKK_BENCH=OFF -DKK_WERROR=ON
# llvmpipe renders on the calling thread here: LeakSanitizer's stop-the-world tracer has
# been seen to crash on the driver's worker threads at exit. A test that still trips the
# tracer gets one more run; the normal build above runs every test exactly once.
LP_NUM_THREADS=0 ctest --test-dir "$here/build-asan" --output-on-failure -j"$jobs" --repeat until-pass:2

if ls "$here"/fuzz/fuzz_*.cpp >/dev/null 2>&1; then
  bash "$here/scripts/build.sh" "$here/build-fuzz" -DKK_FUZZ=ON -DKK_WERROR=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
  bash "$here/scripts/run-fuzzers.sh" "$here/build-fuzz" "${KK_FUZZ_SECONDS:-60}"
fi
echo "all test stages passed"
