#!/usr/bin/env bash
# Every benchmark under bench/ in the release build, each repeated (REPS, default 5), the launch
# (REPS times), the demo and the styles script drawn at 2 x headless and the whole demo in a
# 1360 x 2048 window (once each: DENSE_REPS, WINDOW_REPS; each takes some four minutes), then a
# summary of each figure as median and spread beside its limit or goal. BENCH_FILTER narrows
# what runs (a regular expression on the benchmarks' names, and on "launch", "dense", "window").
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target bench_engine bench_game velmora-host -j "${JOBS:-$(nproc)}"
reps=${REPS:-5}
filter=${BENCH_FILTER:-.}
out=build/release/bench/results
host=build/release/host/velmora-host
mkdir -p "$out"
runs() { [[ "$1" =~ $filter ]]; }
load() { echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"; }
load | tee "$out/load.txt"
for suite in bench_engine bench_game; do
    build/release/bench/"$suite" --benchmark_repetitions="$reps" --benchmark_filter="$filter" \
        --benchmark_out="$out/$suite.json" --benchmark_out_format=json \
        --benchmark_display_aggregates_only=true
done
# Launch to the first drawn frame, headless, on a first start: the host stamps the wall clock
# when the frame is drawn, so the loading before main counts too.
: >"$out/launch.txt"
if runs launch; then
    for _ in $(seq "$reps"); do
        state=$(mktemp -d)
        start=$(date +%s%N)
        line=$("$host" --first-frame --seconds 0 --quiet --settings-dir "$state" |
            grep '^first frame:' || true)
        rm -rf "$state"
        stamp=$(sed -n 's/.*wall clock \([0-9]*\) ns.*/\1/p' <<<"$line")
        [ -n "$stamp" ] && echo "$(( (stamp - start) / 1000 ))" >>"$out/launch.txt"
    done
fi
# Device density: each script played headless with every frame drawn at 2 x (1360 x 2048) and
# timed; the host prints the median, p99 and worst frame and where the worst came.
for script in demo styles; do
    : >"$out/dense-$script.txt"
    runs dense || continue
    for _ in $(seq "${DENSE_REPS:-1}"); do
        state=$(mktemp -d)
        "$host" --script "host/$script.play" --scale 2 --quiet --settings-dir "$state" \
            --out "$state/shots" | grep '^at 2x:' >>"$out/dense-$script.txt" || true
        rm -rf "$state"
    done
done
# Peak memory (kibibytes, as time gives them) of the whole demo played in real time in a
# 1360 x 2048 window on a virtual display large enough to hold it.
: >"$out/window.txt"
if runs window && command -v xvfb-run >/dev/null; then
    for _ in $(seq "${WINDOW_REPS:-1}"); do
        state=$(mktemp -d)
        xvfb-run -a -s "-screen 0 1440x2160x24" /usr/bin/time -f "%M" -o "$out/window.rss" \
            "$host" --window --scale 2 --script host/demo.play --seconds 0 --quiet \
            --settings-dir "$state" --out "$state/shots" >/dev/null 2>&1 &&
            cat "$out/window.rss" >>"$out/window.txt"
        rm -rf "$state"
    done
fi
load | tee -a "$out/load.txt"
python3 - "$out/bench_engine.json" "$out/bench_game.json" "$out/launch.txt" "$out/window.txt" \
    "$out/dense-demo.txt" "$out/dense-styles.txt" "$out/load.txt" <<'PY'
import json, re, statistics, sys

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

# The host's line: "at 2x: frames: N, median M ms, p99 P ms, worst W ms (drawing D ms) at PLACE,
# scene S (NAME), game time T s; K over 8.3 ms".
dense_line = re.compile(r"frames: (\d+), median ([\d.]+) ms, p99 ([\d.]+) ms, worst ([\d.]+) ms "
                        r"\(drawing ([\d.]+) ms\) at (.*); (\d+) over")
dense = {}
for script, path in (("demo", sys.argv[5]), ("styles", sys.argv[6])):
    with open(path) as f:
        for line in f:
            m = dense_line.search(line)
            if m:
                dense.setdefault(script, []).append(m)
                runs.setdefault(f"dense/{script}", []).append(
                    {"median": float(m.group(2)), "p99": float(m.group(3)),
                     "worst": float(m.group(4))})

def figure(name, key, scale=1.0):
    values = [r[key] * scale for r in runs.get(name, []) if key in r]
    if not values:
        return None
    return statistics.median(values), min(values), max(values)

def show(label, fig, unit, before, goal=None):
    if fig is None:
        print(f"  {label:<46} not run")
        return
    med, lo, hi = fig
    text = f"  {label:<46} {med:9.3f} {unit:<3} ({lo:.3f}-{hi:.3f})   before {before}"
    if goal:
        text += f", goal {goal}"
    print(text)

with open(sys.argv[7]) as f:
    print("\n" + f.read().strip().replace("\n", "; then "))
print("summary: median (min-max over repetitions). \"before\" figures are constants recorded "
      "before\nthe work on speed, not measured in this run; \"paired\" figures are measured "
      "against their\nreference in the same run, and only they hold up under a varying load.")
for n in (1000, 10000, 100000):
    show(f"teardown of {n} nodes", figure(f"BM_Teardown/{n}/manual_time", "real_time"), "ms",
         "441 ms at 10,000 animated nodes", "< 2 ms at 10,000, linear")
for n in (1000, 10000, 100000):
    show(f"frame of {n} nodes, per animated node", figure(f"BM_Frame/{n}", "per_action", 1e9),
         "ns", "31-33 ns at 100,000", "<= 25 ns")
    show(f"frame of {n} nodes, per node", figure(f"BM_Frame/{n}", "per_node", 1e9), "ns",
         "44 ns at 10,000, 200 ns at 100,000")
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

# Painting: a drag's moves with the upload, against the least they must write (their changed
# spans at their rows, and the texture's dirty rectangle copied and premultiplied), paired within
# each repetition.
for rule in ("copy", "clear"):
    name = f"PaintMove{rule.capitalize()}/manual_time"
    show(f"paint move, {rule} rule / what it must write", figure(name, "vs_floor"), "x",
         "0.53 x" if rule == "copy" else "0.39 x", ">= 0.8 x")
    show(f"paint move, {rule} rule, upload included", figure(name, "move_us"), "us",
         "about 220 us plus a 570 us redraw")

# The policy viewer's text near the client's limit (1 MiB): laid out whole (what the tap cost
# before, measured here), opened as the viewer opens it, and scrolled to its end.
show("policy of 1000 KiB laid out whole", figure("BM_LayOutPolicy/1024000", "real_time"), "ms",
     "98 ms, all of it in the tap")
show("policy of 1000 KiB opened (tap to first frame)",
     figure("BM_OpenPolicy/1024000/manual_time", "real_time"), "ms", "98 ms", "<= 8 ms")
show("policy of 1000 KiB scrolled to its end, worst", figure("BM_ScrollPolicyToEnd/1024000",
     "worst_frame_ms"), "ms", "-", "<= 8 ms a frame")

# Device density: each script's frames (step and drawing) at 2 x, against half a 60 Hz frame.
for script in ("demo", "styles"):
    for key in ("median", "p99", "worst"):
        show(f"{script} at 2 x, {key} frame", figure(f"dense/{script}", key), "ms",
             "467 of 16,434 demo frames and 293 of 17,370 style frames over 16.7 ms, worst 24.3 ms"
             if key == "worst" else "-", "<= 8.3 ms" if key == "worst" else None)
    for m in dense.get(script, []):
        print(f"    worst at {m.group(6)} (drawing {m.group(5)} ms); {m.group(7)} of "
              f"{m.group(1)} frames over 8.3 ms")
show("launch to first frame, headless", figure("launch", "ms"), "ms", "87 ms", "<= 20 ms")
show("window peak memory, whole demo at 1360 x 2048", figure("window", "mib"), "MiB",
     "69.7 MiB (120 MiB for 5 s at 680 x 1024 before that)", "< 100 MB (95.4 MiB)")
PY
