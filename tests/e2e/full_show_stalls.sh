#!/usr/bin/env bash
# The whole show on a machine without a sound card, stopped for 5 s in the
# garden, squeezed to 640 x 0 and back on the island: it keeps drawing and
# still ends by itself with exit code 0.
source "$(dirname "$0")/lib.sh"
work="$E2E_WORK"
cd "$FOUNTAIN_BUILD_DIR"
[ -d Data ] || fail "no generated Data/ in $FOUNTAIN_BUILD_DIR"

# alsa finds no device here: the show must fall back to silence by itself.
SDL_AUDIODRIVER=alsa "$FOUNTAIN_BIN" >"$work/out" 2>"$work/err" &
pid=$!
SHOW_PID=$pid
start=$SECONDS
window="$(wait_for_window '^morvel - The Fountain$' 60)" || fail "no window"

brightness() {
    import -window root "$work/shot.png"
    convert "$work/shot.png" -crop "$1" +repage -format '%[fx:int(1000*mean)]' info:
}

sleep 40
kill -STOP "$pid"
echo "stopped at $((SECONDS - start)) s"
sleep 5
kill -CONT "$pid"
sleep 2
kill -0 "$pid" 2>/dev/null || fail "the show died after SIGCONT"
garden="$(brightness 800x600+100+100)"
echo "garden brightness after the stall: $garden"
[ "$garden" -gt 0 ] || fail "nothing drawn after the stall"

sleep $((125 - (SECONDS - start)))
xdotool windowsize "$window" 640 0 2>/dev/null || true
sleep 2
kill -0 "$pid" 2>/dev/null || fail "the show died on a 640 x 0 window"
xdotool windowsize "$window" 800 600 2>/dev/null || true
sleep 3
kill -0 "$pid" 2>/dev/null || fail "the show died after the resize back"
island="$(brightness 800x600+100+100)"
echo "island brightness after the resize: $island"
[ "$island" -gt 0 ] || fail "nothing drawn after the resize"

wait_for_exit "$pid" 400 || fail "the show did not end by itself"
elapsed=$((SECONDS - start))
echo "ended after $elapsed s with code $EXIT_CODE"
[ "$EXIT_CODE" -eq 0 ] || { cat "$work/err"; fail "exit code $EXIT_CODE"; }
# 7 s gate + 280 s of show, plus the 5 s the process stood still does not
# count: the show runs on the clock, so it ends at about the same wall time.
[ "$elapsed" -ge 280 ] || fail "the show ended early ($elapsed s)"
echo "PASS: silent fallback, stall, resize, end by itself"
