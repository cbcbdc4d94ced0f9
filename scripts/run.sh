#!/usr/bin/env bash
# The game's main job on the desktop: builds the host and plays the demo script on a first start
# (a fresh settings folder), writing a screenshot of each screen to out/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target velmora-host -j "${JOBS:-$(nproc)}"
rm -rf out/demo-state
exec build/release/host/velmora-host --script host/demo.play --settings-dir out/demo-state "$@"
