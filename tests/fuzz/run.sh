#!/usr/bin/env bash
# Builds the fuzz targets with clang, seeds each corpus from the repo's fixtures and runs every
# target for a bounded time, at most JOBS at once. Usage: tests/fuzz/run.sh [seconds] [jobs]
# [targets...]; RUNS=N stops each target after N inputs instead (the time still bounds it).
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
out=${FUZZ_BUILD_DIR:-$src/build/fuzz}
seconds=${1:-120}
jobs=${2:-3}
shift $(($# < 2 ? $# : 2))
runs=${RUNS:--1}

CC=clang CXX=clang++ cmake -S "$src" -B "$out" -G Ninja -DVELMORA_FUZZ=ON -DVELMORA_TESTS=OFF \
  -DVELMORA_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
all=(yinsi_reply layout layout_build skeleton particles png tiff base64_inflate text bmfont app_list
  app_reply java_answers stored_values play_script service_request)
targets=("${all[@]}")
[ $# -gt 0 ] && targets=("$@")
ninja -C "$out" -j"$jobs" "${targets[@]/#/fuzz_}"

corpus=$out/corpus
for t in "${all[@]}"; do
  mkdir -p "$corpus/$t" "$out/artifacts/$t" "$out/logs"
  [ -d "$src/tests/fuzz/seeds/$t" ] && cp "$src/tests/fuzz/seeds/$t"/* "$corpus/$t/"
done
cd "$src"
find assets tests/engine/fixtures -name '*.layout.json' -exec cp {} "$corpus/layout/" \;
# The layout build target's first byte picks a looped or a single play of the timeline.
for f in $(find assets tests/engine/fixtures -name '*.layout.json'); do
  { printf '\0'; cat "$f"; } >"$corpus/layout_build/$(echo "$f" | tr / _)"
  { printf '\1'; cat "$f"; } >"$corpus/layout_build/1_$(echo "$f" | tr / _)"
done
cp host/demo.play "$corpus/play_script/"
# The skeleton target's first byte picks the reader: even for a skeleton, odd for an atlas.
for f in $(find assets tests/engine/fixtures -name '*_ske.json'); do
  { printf '\0'; cat "$f"; } >"$corpus/skeleton/$(echo "$f" | tr / _)"
done
for f in $(find assets tests/engine/fixtures -name '*_tex.json'); do
  { printf '\1'; cat "$f"; } >"$corpus/skeleton/$(echo "$f" | tr / _)"
done
for f in $(find assets tests/engine/fixtures -name '*.plist'); do
  cp "$f" "$corpus/particles/$(echo "$f" | tr / _)"
done
cp assets/service/*.json "$corpus/yinsi_reply/"
cp tests/engine/fixtures/pictures/*.tif "$corpus/tiff/"
# The embedded-picture target: base64 text after an even byte, compressed streams after an odd one.
for f in tests/engine/fixtures/pictures/*.tif; do
  { printf '\0'; base64 -w 76 "$f"; } >"$corpus/base64_inflate/b64_$(basename "$f")"
  { printf '\1'; gzip -c "$f"; } >"$corpus/base64_inflate/gz_$(basename "$f")"
done
# The app-reply target's first byte picks a list reply (even) or an icon body (odd, then the side).
for f in assets/service/appList_type*.json; do
  { printf '\0'; cat "$f"; } >"$corpus/app_reply/$(basename "$f")"
done
for f in $(find build -path '*/assets/service/icons/*.png' 2>/dev/null | head -4); do
  { printf '\1\x8b'; cat "$f"; } >"$corpus/app_reply/icon_$(basename "$f")"
done
# The staged placeholder fonts, when a build made them.
find build -path '*/assets/*' -name '*.fnt' -exec cp {} "$corpus/bmfont/" \; 2>/dev/null || true

run() {
  local t=$1 len=8192
  case $t in yinsi_reply | text | play_script) len=65536 ;; png | app_reply) len=32768 ;; esac
  "$out/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -runs="$runs" -rss_limit_mb=2048 -timeout=10 \
    -max_len=$len -artifact_prefix="$out/artifacts/$t/" -print_final_stats=1 "$corpus/$t" \
    >"$out/logs/$t.log" 2>&1 && echo "fuzz_$t: clean, $(grep -o 'stat::number_of_executed_units: [0-9]*' "$out/logs/$t.log" | grep -o '[0-9]*$') inputs" ||
    echo "fuzz_$t: FOUND, see $out/logs/$t.log"
}
export -f run
export out corpus seconds runs
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run {}'
