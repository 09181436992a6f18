#!/usr/bin/env bash
# Stills of every scene drawn by three OpenGL drivers: the software
# rasterizer the show is measured on, Mesa's reference rasterizer, and GL over
# Vulkan (zink on lavapipe), the nearest thing to a hardware driver here.
# They may differ where drivers legitimately differ (edge pixels, texture
# filtering, shadow edges), not in what a viewer sees: at most 0.1 % of the
# pixels may be more than 10 % of the range away from the first driver's.
# Ten frames a second keep the reference rasterizer to under a minute.
source "$(dirname "$0")/lib.sh"
capture="$FOUNTAIN_BUILD_DIR/tools/capture/fountain-capture"
[ -x "$capture" ] || fail "no capture tool at $capture"
work="$E2E_WORK"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
times=45,85,130,160,230,262
size=640x512
allowed=$((640 * 512 / 1000))

render() {
    local name="$1"
    shift
    RECORD_DIR="$FOUNTAIN_BUILD_DIR" run_program "the capture on $name" "$work/$name.out" "$work/$name.err" \
        env -C "$FOUNTAIN_BUILD_DIR" "$@" "$capture" --fps 10 --size "$size" --still "$times" \
        -o "$work/$name-%t.png"
    [ "$RUN_CODE" -eq 0 ] || fail "$name: the capture failed"
}

render llvmpipe GALLIUM_DRIVER=llvmpipe
render softpipe GALLIUM_DRIVER=softpipe
render zink MESA_LOADER_DRIVER_OVERRIDE=zink LIBGL_ALWAYS_SOFTWARE=1

for t in ${times//,/ }; do
    reference="$work/llvmpipe-$t.png"
    mean="$(convert "$reference" -format '%[fx:mean]' info:)"
    awk -v m="$mean" 'BEGIN { exit !(m > 0.03) }' || fail "the still at $t s is nearly black (mean $mean)"
    for driver in softpipe zink; do
        differing="$(compare -metric AE -fuzz 10% "$reference" "$work/$driver-$t.png" null: 2>&1 || true)"
        [[ "$differing" =~ ^[0-9]+$ ]] || fail "$driver at $t s: compare said '$differing'"
        echo "$driver at $t s: $differing pixels beyond 10 % (at most $allowed)"
        [ "$differing" -le "$allowed" ] || fail "$driver's still at $t s differs from llvmpipe's in $differing pixels"
    done
done
echo "PASS: the three drivers draw the same stills"
