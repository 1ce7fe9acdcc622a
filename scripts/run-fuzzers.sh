#!/usr/bin/env bash
# Runs every fuzz target for a bounded time, several at once, seeded from
# fuzz/corpus/<target> and, where a target names one, from files of the generated demo data.
# scripts/run-fuzzers.sh <fuzz build dir> [seconds per target]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$1"; seconds="${2:-60}"
parallel="${KK_FUZZ_JOBS:-6}"
export here build seconds

run_one() {
  exe="$1"; name="$(basename "$exe")"
  work="$build/fuzz-work/$name"; mkdir -p "$work"
  seeds=()
  [ -d "$here/fuzz/corpus/$name" ] && seeds+=("$here/fuzz/corpus/$name")
  [ -d "$build/fuzz-seeds/$name" ] && seeds+=("$build/fuzz-seeds/$name")
  if "$exe" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=1 "$work" "${seeds[@]}" \
      > "$build/fuzz-work/$name.log" 2>&1; then
    # The last coverage figure of the run (its DONE line), not the first one of the seeds,
    # and the peak memory from the final statistics (a target may log after them).
    log="$build/fuzz-work/$name.log"
    echo "fuzzed $name for ${seconds}s: $(grep -o 'cov: [0-9]*' "$log" | tail -n 1)" \
      "$(grep -o 'stat::peak_rss_mb: *[0-9]*' "$log" | tail -n 1 | tr -s ' ')"
  else
    echo "FUZZER FAILED: $name"; tail -n 60 "$build/fuzz-work/$name.log"; return 1
  fi
}
export -f run_one

mkdir -p "$build/fuzz-work"
find "$build/fuzz" -maxdepth 1 -name 'fuzz_*' -type f -executable | sort |
  xargs -r -P "$parallel" -I{} bash -c 'run_one "$@"' _ {}
