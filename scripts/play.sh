#!/usr/bin/env bash
# Installs what is needed, builds the game, generates the demo data and starts the game.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/install-deps.sh"
bash "$here/scripts/build.sh" "$here/build"
exec "$here/build/bin/klimperkaste3" "$@"
