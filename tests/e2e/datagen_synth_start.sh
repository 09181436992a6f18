#!/usr/bin/env bash
# The music comes out with the build's bytes even when one job makes its synth
# while FluidSynth is still filling, for another job, the tables that all
# synths share: the preloaded library holds that first filling open until
# another synth has been made, or a few seconds if none is.
set -euo pipefail
generator="$FOUNTAIN_BUILD_DIR/tools/fountain-datagen"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

tracks="$("$generator" --list | grep -c '^Music/')"
[ "$tracks" -ge 2 ] || fail "only $tracks tracks registered"
LD_PRELOAD="$FOUNTAIN_SLOW_SYNTH_START" "$generator" "$work/data" --only Music/ --threads "$tracks" \
    >"$work/log" 2>"$work/err" || fail "the generator failed: $(cat "$work/err")"
grep -q '^slow_synth_start: holding' "$work/err" ||
    fail "FluidSynth's set-up was not held, so nothing was tested: $(cat "$work/err")"

files=0
while IFS= read -r -d '' file; do
    relative="${file#"$work/data/"}"
    cmp -s "$file" "$FOUNTAIN_BUILD_DIR/Data/$relative" || fail "$relative differs from the build's Data/"
    files=$((files + 1))
done < <(find "$work/data" -type f -print0)
[ "$files" -eq "$tracks" ] || fail "$files files written for $tracks tracks"
echo "$tracks tracks identical to the build's"
