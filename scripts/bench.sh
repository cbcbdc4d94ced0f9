#!/usr/bin/env bash
# Every benchmark under bench/ in the release build, each repeated (REPS, default 5), then a
# summary of each figure as median and spread beside its baseline. BENCH_FILTER narrows the
# benchmarks run (a regular expression on their names).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target bench_engine bench_game velmora-host -j "${JOBS:-$(nproc)}"
reps=${REPS:-5}
filter=${BENCH_FILTER:-.}
out=build/release/bench/results
mkdir -p "$out"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
for suite in bench_engine bench_game; do
    build/release/bench/"$suite" --benchmark_repetitions="$reps" --benchmark_filter="$filter" \
        --benchmark_out="$out/$suite.json" --benchmark_out_format=json \
        --benchmark_display_aggregates_only=true
done
# Launch to the first drawn frame, headless, on a first start: the host stamps the wall clock
# when the frame is drawn, so the loading before main counts too.
: >"$out/launch.txt"
for _ in $(seq "$reps"); do
    state=$(mktemp -d)
    start=$(date +%s%N)
    line=$(build/release/host/velmora-host --first-frame --seconds 0 --quiet \
        --settings-dir "$state" |
        grep '^first frame:' || true)
    rm -rf "$state"
    stamp=$(sed -n 's/.*wall clock \([0-9]*\) ns.*/\1/p' <<<"$line")
    [ -n "$stamp" ] && echo "$(( (stamp - start) / 1000 ))" >>"$out/launch.txt"
done
# Peak memory of five seconds in a window, on a virtual display (kibibytes, as time gives them).
: >"$out/window.txt"
if command -v xvfb-run >/dev/null; then
    for _ in $(seq "$reps"); do
        state=$(mktemp -d)
        xvfb-run -a -s "-screen 0 1280x1024x24" /usr/bin/time -f "%M" -o "$out/window.rss" \
            build/release/host/velmora-host --window --seconds 5 --quiet --settings-dir "$state" \
            >/dev/null 2>&1 && cat "$out/window.rss" >>"$out/window.txt"
        rm -rf "$state"
    done
fi
python3 - "$out/bench_engine.json" "$out/bench_game.json" "$out/launch.txt" "$out/window.txt" <<'PY'
import json, statistics, sys

runs = {}
with open(sys.argv[3]) as f:
    runs["launch"] = [{"ms": int(v) / 1000.0} for v in f.read().split()]
with open(sys.argv[4]) as f:
    runs["window"] = [{"mib": int(v) / 1024.0} for v in f.read().split()]
for path in sys.argv[1:3]:
    with open(path) as f:
        text = f.read()
    # A filter that matches nothing in a suite leaves its file empty.
    for b in json.loads(text)["benchmarks"] if text.strip() else []:
        if b.get("run_type") == "iteration":
            runs.setdefault(b["run_name"], []).append(b)

def figure(name, key, scale=1.0):
    values = [r[key] * scale for r in runs.get(name, []) if key in r]
    if not values:
        return None
    return statistics.median(values), min(values), max(values)

def show(label, fig, unit, baseline, goal=None):
    if fig is None:
        print(f"  {label:<44} not run")
        return
    med, lo, hi = fig
    text = f"  {label:<44} {med:9.3f} {unit:<3} ({lo:.3f}-{hi:.3f})   baseline {baseline}"
    if goal:
        text += f", goal {goal}"
    print(text)

print("\nsummary: median (min-max over repetitions)")
for n in (1000, 10000, 100000):
    show(f"teardown of {n} nodes", figure(f"BM_Teardown/{n}/manual_time", "real_time"), "ms",
         "441 ms at 10,000 animated nodes", "< 2 ms at 10,000, linear")
for n in (1000, 10000, 100000):
    show(f"frame of {n} nodes, per node", figure(f"BM_Frame/{n}", "per_node", 1e9), "ns",
         "44 ns at 10,000, 200 ns at 100,000", "<= 25 ns")
    show(f"frame of {n} nodes, per action", figure(f"BM_Frame/{n}", "per_action", 1e9), "ns", "-")
    show(f"frame drawn, {n} nodes, per node", figure(f"BM_FrameDrawn/{n}", "per_node", 1e9), "ns",
         "-")
for tree in ("flat", "nested"):
    show(f"render / pixman direct, {tree} (paired)",
         figure(f"BM_RenderAgainstDirect/{tree}", "ratio"), "x", "1.30-1.40 x", "<= 1.1 x")
# Held at a scale or turned, against pixman's own scaled and turned composites.
for tree in ("scaled", "turned"):
    show(f"render / pixman direct, {tree} (paired)",
         figure(f"BM_RenderAgainstDirect/{tree}", "ratio"), "x", "1.00-1.02 x", "<= 1.1 x")
show("spinning 560 x 560 light / its blit (paired)", figure("BM_TurningLight", "vs_blit"), "x",
     "29-30 x (pixman's affine fetch over its bounds)", "about 2 x")
show("  pixman's affine composite / the blit", figure("BM_TurningLight", "affine_vs_blit"), "x",
     "-")
show("mesh of 512 triangles / one turned sprite", figure("BM_MeshAgainstSprite", "vs_sprite"),
     "x", "3.3-3.45 x", "<= 1.3 x")
show("mesh of 512 triangles, per triangle", figure("BM_MeshAgainstSprite", "per_triangle_ns"),
     "ns", "1.4-5.2 us")

# Painting: a drag's moves with the upload, against a memcpy of the bytes they change, paired
# within each repetition.
for rule in ("copy", "clear"):
    name = f"PaintMove{rule.capitalize()}/manual_time"
    show(f"paint move, {rule} rule / memcpy", figure(name, "vs_memcpy"), "x",
         "0.1 x" if rule == "copy" else "0.01 x", ">= 0.5 x")
    show(f"paint move, {rule} rule, upload included", figure(name, "move_us"), "us",
         "about 220 us plus a 570 us redraw")
show("launch to first frame, headless", figure("launch", "ms"), "ms", "87 ms", "<= 20 ms")
show("window mode peak memory, 5 s", figure("window", "mib"), "MiB", "120 MiB",
     "< 100 MB (95.4 MiB)")
PY
