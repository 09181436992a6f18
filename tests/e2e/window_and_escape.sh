#!/usr/bin/env bash
# The real show under a display: its window, a black first picture, Esc ends it with 0.
source "$(dirname "$0")/lib.sh"
work="$E2E_WORK"
cd "$FOUNTAIN_BUILD_DIR"

launch_show "$FOUNTAIN_BUILD_DIR" "$work/out" "$work/err"
pid=$SHOW_PID
window="$(wait_for_window '^morvel - The Fountain$' 60)" ||
    fail "no window titled 'morvel - The Fountain'; the show wrote: $(cat "$work/err")"
geometry="$(xdotool getwindowgeometry "$window")"
echo "$geometry"
grep -q "Geometry: 800x600" <<<"$geometry" || fail "window is not 800x600"
grep -q "Position: 100,100" <<<"$geometry" || fail "window is not at (100, 100)"

# Before the start gate the picture is black (the fade starts at 0).
sleep 1
import -window root "$work/shot.png"
brightest="$(convert "$work/shot.png" -crop 800x600+100+100 +repage -format '%[fx:int(255*maxima)]' info:)"
echo "brightest value in the window before the gate: $brightest"
[ "$brightest" -le 2 ] || fail "the window is not black before the gate ($brightest)"

# The show may be gone before xdotool sends the key release; that is fine.
xdotool key --window "$window" Escape 2>/dev/null || true
wait_for_exit "$pid" 20 || fail "the show did not end on Esc"
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE after Esc"
echo "PASS: window, black start, Esc -> 0"
