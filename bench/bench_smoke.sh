#!/usr/bin/env bash
# Runs fountain-bench with two frames per scene at one small size and checks
# that it reports every scene and the start-up steps. Not a timing test.
set -euo pipefail
bench="$1"
json="$(mktemp --suffix=.json)"
trap 'rm -f "$json"' EXIT
"$bench" --frames 2 --sizes 640x480 --json "$json" > /dev/null
for key in '"scene": "garden"' '"scene": "garden-blur"' '"main_cpu_ms"' '"scene": "island"' '"scene": "mirror"' '"median_ms"' \
           '"ratio_to_floor"' '"step": "loadImageTextures"' '"step": "openMusicTracks"'; do
    grep -q -- "$key" "$json" || { echo "missing $key in the report"; cat "$json"; exit 1; }
done
echo "bench report complete"
