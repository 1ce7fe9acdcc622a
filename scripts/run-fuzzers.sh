#!/usr/bin/env bash
# Runs every fuzz target for a bounded time, seeded from fuzz/corpus/<target> and,
# where a target names one, from files of the generated demo data.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$1"; seconds="${2:-60}"
for exe in "$build"/fuzz/fuzz_*; do
  [ -x "$exe" ] || continue
  name="$(basename "$exe")"
  work="$build/fuzz-work/$name"; mkdir -p "$work"
  seeds=()
  [ -d "$here/fuzz/corpus/$name" ] && seeds+=("$here/fuzz/corpus/$name")
  [ -d "$build/fuzz-seeds/$name" ] && seeds+=("$build/fuzz-seeds/$name")
  echo "fuzzing $name for ${seconds}s"
  "$exe" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=1 "$work" "${seeds[@]}" \
    > "$build/fuzz-work/$name.log" 2>&1 || { tail -n 60 "$build/fuzz-work/$name.log"; exit 1; }
  tail -n 3 "$build/fuzz-work/$name.log"
done
