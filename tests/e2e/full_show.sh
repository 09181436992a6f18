#!/usr/bin/env bash
# The real show under a display: black while loading, the picture fades in,
# and after the whole 280-second script the program ends by itself with exit
# code 0, about 287 seconds after it started.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/show_env.bash"

show_display
run_dir="$(show_data_dir)" || { echo "FAIL: could not make a Data/ tree"; exit 1; }
generated=0
[ "$run_dir" = "$FOUNTAIN_BUILD_DIR" ] && generated=1
echo "running in $run_dir (generated data: $generated)"

milliseconds() { echo $(($(date +%s%N) / 1000000)); }
started=$(milliseconds)
(cd "$run_dir" && exec "$FOUNTAIN_BIN") >"$SHOW_WORK/stdout" 2>"$SHOW_WORK/stderr" &
SHOW_PID=$!

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

notices=0
early="" late=""
while kill -0 "$SHOW_PID" 2>/dev/null; do
    notices=$((notices + $(show_dismiss_notices)))
    age=$(($(milliseconds) - started))
    # Before the 7-second gate the frame is black; on the island (show time
    # 100-190 s, under a day sky) it is bright.
    if [ -z "$early" ] && [ "$age" -gt 4500 ]; then early=$(show_window_brightness); fi
    if [ -z "$late" ] && [ "$age" -gt 135000 ]; then late=$(show_window_brightness); fi
    sleep 0.5
done
wait "$SHOW_PID"
status=$?
SHOW_PID=""
elapsed=$(($(milliseconds) - started))
echo "exit status $status after $elapsed ms; notices closed: $notices; brightness at 4.5 s: $early, at 135 s: $late"

[ "$status" -eq 0 ] || fail "the show must end with exit code 0, not $status"
[ "$elapsed" -ge 287000 ] || fail "the show ended after $elapsed ms, before its script was over"
grep -q "FMOD error" "$SHOW_WORK/stdout" && fail "a sound error was reported"
[ "${early:-0}" -le 2 ] || fail "the frame before the start gate must be black (brightness $early)"
[ "${late:-0}" -ge 20 ] || fail "the island at 135 s must not be dark (brightness $late)"
if [ "$generated" -eq 1 ] && [ "$notices" -gt 0 ]; then
    fail "the generated data must load without notices ($notices shown)"
fi
if [ "$failures" -gt 0 ]; then
    echo "--- stdout"; tail -20 "$SHOW_WORK/stdout"
    echo "--- stderr"; tail -20 "$SHOW_WORK/stderr"
    exit 1
fi
echo "PASS"
