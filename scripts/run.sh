#!/usr/bin/env bash
# The game's main job on the desktop: builds everything and runs a short headless launch.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
if [ -x build/release/host/velmora-host ]; then
  exec build/release/host/velmora-host --script host/demo.play "$@"
fi
echo "host not built yet: build finished"
