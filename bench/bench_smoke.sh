#!/usr/bin/env bash
# Runs fountain-bench with two frames per scene at one small size and checks
# that it reports every scene, the start-up steps and what the run was made
# on. Not a timing test. A report it cannot write is refused before anything
# is measured.
set -euo pipefail
bench="$1"
json="$(mktemp --suffix=.json)"
errors="$(mktemp)"
trap 'rm -f "$json" "$errors"' EXIT

status=0
"$bench" --frames 2 --sizes 640x480 --json /no/such/folder/bench.json >/dev/null 2>"$errors" || status=$?
[ "$status" -eq 2 ] || { echo "an unwritable report gave exit code $status, not 2"; cat "$errors"; exit 1; }
grep -q "cannot write '/no/such/folder/bench.json'" "$errors" || { echo "no word on the report"; cat "$errors"; exit 1; }
if grep -q "frames per scene" "$errors"; then echo "it measured before it refused"; cat "$errors"; exit 1; fi

# Quotes and a backslash in what the report copies from the environment.
threads='2 "two" \threads'
LP_NUM_THREADS="$threads" "$bench" --frames 2 --sizes 640x480 --json "$json" >/dev/null 2>"$errors"
# The report file was there (mktemp made it): it says so before measuring.
grep -q "^fountain-bench: the report goes to $json, replacing the one there$" "$errors" ||
    { echo "no word that the report is replaced"; cat "$errors"; exit 1; }
# Every scene and start-up step, each figure a positive finite number: a
# timing of zero, a NaN or an infinity is a fault of the measurement.
python3 - "$json" <<'PY'
import json, math, sys
def no_constant(name):
    sys.exit("the report holds %s" % name)
report = json.load(open(sys.argv[1]), parse_constant=no_constant)
bad = []
def positive(where, value):
    if not (isinstance(value, (int, float)) and math.isfinite(value) and value > 0):
        bad.append("%s = %r" % (where, value))
sizes = report["sizes"]
if [(s["width"], s["height"]) for s in sizes] != [(640, 480)]:
    bad.append("sizes %s" % [(s["width"], s["height"]) for s in sizes])
for size in sizes:
    for key in ("init_scene_ms", "fill_quad_ms"):
        positive(key, size[key])
    names = [scene["scene"] for scene in size["scenes"]]
    if names != ["garden", "garden-blur", "island", "mirror"]:
        bad.append("scenes %s" % names)
    for scene in size["scenes"]:
        if scene["frames"] != 2:
            bad.append("%s: %r frames" % (scene["scene"], scene["frames"]))
        for key in ("median_ms", "p95_ms", "main_cpu_ms", "all_cpu_ms", "fps",
                    "screens_of_samples", "floor_ms", "ratio_to_floor"):
            positive("%s %s" % (scene["scene"], key), scene[key])
        if scene["p95_ms"] < scene["median_ms"]:
            bad.append("%s: p95 below the median" % scene["scene"])
steps = [step["step"] for step in report["startup"]]
for wanted in ("loadImageTextures", "openMusicTracks"):
    if wanted not in steps:
        bad.append("no start-up step %s" % wanted)
for step in report["startup"]:
    positive("start-up step %s" % step["step"], step["ms"])
if bad:
    sys.exit("wrong figures in the report: %s" % "; ".join(bad))
PY
# What the run was made on, read as JSON.
python3 - "$json" "$bench" "$threads" <<'PY'
import json, re, sys
report = json.load(open(sys.argv[1]))
run = report["run"]
checks = {
    "date": re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ", run["date"]),
    "commit": re.fullmatch(r"[0-9a-f]{12}(-modified)?|unknown", run["commit"]),
    "build_type": run["build_type"] != "",
    "command_line": run["command_line"] == [sys.argv[2], "--frames", "2", "--sizes", "640x480", "--json", sys.argv[1]],
    "cpu_model": run["cpu_model"] != "",
    "cpu_cores": run["cpu_cores"] >= 1 and 1 <= run["cpu_cores_usable"] <= run["cpu_cores"],
    "lp_num_threads": run["lp_num_threads"] == sys.argv[3] == report["lp_num_threads"],
}
bad = [name for name, ok in checks.items() if not ok]
if bad:
    sys.exit("wrong run fields %s in %s" % (bad, run))
PY
echo "bench report complete"
