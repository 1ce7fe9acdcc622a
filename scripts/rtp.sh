#!/usr/bin/env bash
# Builds the return-to-player table (build-rtp, Release) and the generated data, and prints
# one line per demo machine, <MACHINE> <games> <return %> <low %> <high %>: the return of
# stakes over as many games, played by the game's own rules, as its 95 % interval needs to
# be at most 6 points wide; then what the player met on each machine. Not run by CI.
#   scripts/rtp.sh [table options: --machine NAME, --seed N, --step MS, --width POINTS]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
dir="$here/build-rtp"
export KK_HEADLESS=1
cmake -S "$here" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DKK_TESTS=OFF -DKK_BENCH=OFF >/dev/null
cmake --build "$dir" -j"${KK_RTP_JOBS:-8}" --target datas kk_rtp >/dev/null
exec "$dir/bin/kk_rtp" --datas "$dir/bin/DATAS" "$@"
