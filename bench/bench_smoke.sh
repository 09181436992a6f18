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

"$bench" --frames 2 --sizes 640x480 --json "$json" > /dev/null
for key in '"scene": "garden"' '"scene": "garden-blur"' '"main_cpu_ms"' '"scene": "island"' '"scene": "mirror"' '"median_ms"' \
           '"ratio_to_floor"' '"step": "loadImageTextures"' '"step": "openMusicTracks"'; do
    grep -q -- "$key" "$json" || { echo "missing $key in the report"; cat "$json"; exit 1; }
done
# What the run was made on, read as JSON.
python3 - "$json" "$bench" <<'PY'
import json, re, sys
run = json.load(open(sys.argv[1]))["run"]
checks = {
    "date": re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ", run["date"]),
    "commit": re.fullmatch(r"[0-9a-f]{12}(-modified)?|unknown", run["commit"]),
    "build_type": run["build_type"] != "",
    "command_line": run["command_line"] == [sys.argv[2], "--frames", "2", "--sizes", "640x480", "--json", sys.argv[1]],
    "cpu_model": run["cpu_model"] != "",
    "cpu_cores": run["cpu_cores"] >= 1 and 1 <= run["cpu_cores_usable"] <= run["cpu_cores"],
    "lp_num_threads": run["lp_num_threads"] != "",
}
bad = [name for name, ok in checks.items() if not ok]
if bad:
    sys.exit("wrong run fields %s in %s" % (bad, run))
PY
echo "bench report complete"
