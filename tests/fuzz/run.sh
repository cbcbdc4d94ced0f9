#!/usr/bin/env bash
# Builds the fuzz targets with clang, seeds each corpus from the repo's fixtures and runs every
# target for a bounded time, at most JOBS at once. Usage: tests/fuzz/run.sh [seconds] [jobs]
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
out=${FUZZ_BUILD_DIR:-$src/build/fuzz}
seconds=${1:-120}
jobs=${2:-3}

CC=clang CXX=clang++ cmake -S "$src" -B "$out" -G Ninja -DVELMORA_FUZZ=ON -DVELMORA_TESTS=OFF \
  -DVELMORA_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=(yinsi_reply layout skeleton particles png text bmfont)
ninja -C "$out" -j"$jobs" "${targets[@]/#/fuzz_}"

corpus=$out/corpus
for t in "${targets[@]}"; do
  mkdir -p "$corpus/$t" "$out/artifacts/$t" "$out/logs"
  [ -d "$src/tests/fuzz/seeds/$t" ] && cp "$src/tests/fuzz/seeds/$t"/* "$corpus/$t/"
done
cd "$src"
find assets tests/engine/fixtures -name '*.layout.json' -exec cp {} "$corpus/layout/" \;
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
# The staged placeholder fonts, when a build made them.
find build -path '*/assets/*' -name '*.fnt' -exec cp {} "$corpus/bmfont/" \; 2>/dev/null || true

run() {
  local t=$1 len=8192
  case $t in yinsi_reply | text) len=65536 ;; png) len=32768 ;; esac
  "$out/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
    -max_len=$len -artifact_prefix="$out/artifacts/$t/" -print_final_stats=1 "$corpus/$t" \
    >"$out/logs/$t.log" 2>&1 && echo "fuzz_$t: clean" || echo "fuzz_$t: FOUND, see $out/logs/$t.log"
}
export -f run
export out corpus seconds
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run {}'
