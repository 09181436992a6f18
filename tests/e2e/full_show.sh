#!/usr/bin/env bash
# The real show under a display: black while loading, the picture fades in,
# and after the whole 280-second script the program ends by itself with exit
# code 0, about 287 seconds after it started.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

run_dir="$(data_dir)" || { echo "FAIL: could not make a Data/ tree"; exit 1; }
generated=0
[ "$run_dir" = "$FOUNTAIN_BUILD_DIR" ] && generated=1
echo "running in $run_dir (generated data: $generated)"

milliseconds() { echo $(($(date +%s%N) / 1000000)); }
started=$(milliseconds)
launch_show "$run_dir" "$E2E_WORK/stdout" "$E2E_WORK/stderr"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

notices=0
early="" late=""
while kill -0 "$SHOW_PID" 2>/dev/null; do
    notices=$((notices + $(dismiss_all_notices)))
    age=$(($(milliseconds) - started))
    # Before the 7-second gate the frame is black; on the island (show time
    # 100-190 s, under a day sky) it is bright.
    if [ -z "$early" ] && [ "$age" -gt 4500 ]; then early=$(window_brightness || true); fi
    if [ -z "$late" ] && [ "$age" -gt 135000 ]; then late=$(window_brightness || true); fi
    sleep 0.5
done
status=0
wait "$SHOW_PID" || status=$?
SHOW_PID=""
elapsed=$(($(milliseconds) - started))
echo "exit status $status after $elapsed ms; notices closed: $notices; brightness at 4.5 s: $early, at 135 s: $late"

[ "$status" -eq 0 ] || fail "the show must end with exit code 0, not $status"
[ "$elapsed" -ge 287000 ] || fail "the show ended after $elapsed ms, before its script was over"
if grep -q "FMOD error" "$E2E_WORK/stdout"; then fail "a sound error was reported"; fi
[ "${early:-0}" -le 2 ] || fail "the frame before the start gate must be black (brightness $early)"
[ "${late:-0}" -ge 20 ] || fail "the island at 135 s must not be dark (brightness $late)"
if [ "$generated" -eq 1 ] && [ "$notices" -gt 0 ]; then
    fail "the generated data must load without notices ($notices shown)"
fi
if [ "$failures" -gt 0 ]; then
    # lib.sh's fail ends the script; here every failure is listed first.
    echo "--- stdout"; tail -20 "$E2E_WORK/stdout"
    echo "--- stderr"; tail -20 "$E2E_WORK/stderr"
    exit 1
fi
echo "PASS"
