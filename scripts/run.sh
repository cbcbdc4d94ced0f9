#!/usr/bin/env bash
# The game's main job on the desktop: builds the host and plays the demo script on a first start
# (a fresh settings folder), then the hair salon's styles script on another, writing a
# screenshot of each screen to out/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target velmora-host -j "${JOBS:-$(nproc)}"
rm -rf out/demo-state out/styles-state
build/release/host/velmora-host --script host/demo.play --settings-dir out/demo-state "$@"
# The hair salon's other styles, each played to the end on a first start of its own.
exec build/release/host/velmora-host --script host/styles.play --settings-dir out/styles-state "$@"
