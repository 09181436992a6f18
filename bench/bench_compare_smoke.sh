#!/usr/bin/env bash
# Runs the comparison mode on two paths for a few blocks at one small size and
# checks its report: every row a positive, finite time on and off, and the
# switch reaching the frame. Rebuilding every mipmap chain of both cube maps
# on every face copy costs the mirror scene well over a fifth of its frame
# (several times it, measured), so a switch that changed nothing would show
# a ratio near one; the plain drawing, which leaves it out too, as well.
set -euo pipefail
bench="$1"
json="$(mktemp --suffix=.json)"
trap 'rm -f "$json"' EXIT
"$bench" --compare=gardenFlushes,cubeMapMipmapSkip,plainDrawing --rounds 2 --frames 2 --sizes 640x480 \
    --json "$json" >/dev/null
python3 - "$json" <<'PY'
import json, math, sys
rows = json.load(open(sys.argv[1]))["fast_paths"]
seen = {(r["scene"], r["path"]) for r in rows}
scenes = ("garden-start", "garden", "garden-blur", "island", "mirror")
wanted = {("garden-start", "gardenFlushes"), ("garden", "gardenFlushes"),
          ("garden-blur", "gardenFlushes"), ("mirror", "cubeMapMipmapSkip")}
wanted |= {(scene, "plainDrawing") for scene in scenes}
assert seen == wanted, f"compared {sorted(seen)}, not {sorted(wanted)}"
for r in rows:
    for key in ("on_ms", "off_ms", "ratio", "ratio_low", "ratio_high", "cpu_ratio"):
        assert math.isfinite(r[key]) and r[key] > 0, f"{r['scene']} {r['path']}: {key} = {r[key]}"
    assert r["pairs"] == 2, r
mipmaps = next(r for r in rows if r["path"] == "cubeMapMipmapSkip")
assert mipmaps["ratio"] > 1.2, f"the mipmap switch did not reach the frame: ratio {mipmaps['ratio']}"
plain = json.load(open(sys.argv[1]))["plain_drawing"]
assert [p["scene"] for p in plain] == list(scenes), plain
for p in plain:
    assert p["plain_ms"] > 0 and p["today_ms"] > 0 and p["ratio"] > 0, p
# The plain drawing has every path off, the mipmap rebuild among them.
mirror = next(p for p in plain if p["scene"] == "mirror")
assert mirror["ratio"] > 1.2, f"the plain drawing did not reach the mirror: ratio {mirror['ratio']}"
print("comparison report complete; mipmap rebuild off/on", round(mipmaps["ratio"], 2),
      "; plain/today in the mirror", round(mirror["ratio"], 2))
PY
