#!/usr/bin/env bash
# The real show, once through, as a viewer on a machine without a sound card
# meets it: black while loading, the garden fading in, `b` reaching the show
# and blurring what it draws and `b` again ending that, a 5-second stall in
# the garden after which it draws on, `v` showing the shadow volumes on the
# island and `v` hiding them,
# the window squeezed to 640 x 1 and back, resident memory that does not
# grow between 20 s and 270 s of show time, and after the whole 280-second
# script the program ending by itself with exit code 0 within 287 to 293 s
# of its start (the 7-second gate, the script, start-up and the last frame).
# The rasterizer gets one thread so that the tests beside it are not starved.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
export LP_NUM_THREADS=1

cd "$FOUNTAIN_BUILD_DIR"
[ -f Data/Models/Terrain.raw ] || fail "no generated Data/ in $FOUNTAIN_BUILD_DIR"
work="$E2E_WORK"

failures=0
check() {  # check CONDITION-AS-TEXT WHAT: counts a failure, lists them all at the end
    if ! eval "$1"; then
        echo "FAIL: $2"
        failures=$((failures + 1))
    fi
}

# A screenshot of the window's area; a failed screenshot ends the test.
shot() {
    import -window root -crop 800x600+100+100 +repage "$work/$1.png" 2>"$work/import.err" ||
        fail "no screenshot $1: $(cat "$work/import.err")"
}
# Mean brightness 0..1000 and mean red minus mean blue (-1000..1000).
brightness() { convert "$work/$1.png" -format '%[fx:int(1000*mean)]' info:; }
red_over_blue() { convert "$work/$1.png" -format '%[fx:int(1000*(mean.r-mean.b))]' info:; }
# Mean difference between two shots, 0..1000, and the same 0..100000
# (compare's exit code says whether they differ, which is no failure here).
difference() { fine_difference "$1" "$2" | awk '{print int($1 / 100)}'; }
fine_difference() {
    { compare -metric MAE "$work/$1.png" "$work/$2.png" null: 2>&1 || true; } |
        sed -E 's/.*\(([0-9.e-]+)\).*/\1/' | awk '{print int(100000 * $1)}'
}

# The keys are checked one frame at a time, so that what is compared does not
# depend on how many frames a second the machine draws. The show is stopped
# (SIGSTOP) and let on in slices of 4 ms, each followed by a look at the
# window, until the window shows a new picture: one frame, as a frame takes
# far more than a slice (16 ms at sixty a second). Its clock runs on
# meanwhile: each frame steps the show by the time since the one before (with
# a pause of a second first, a second or more, as at one frame a second). A
# key sent while the show is stopped is read before the frame after the one
# under way.
window_sum() { import -window root -crop 800x600+100+100 -depth 8 rgb:- 2>/dev/null | cksum; }
step_frame() {  # step_frame NAME [PAUSE]: the stopped show draws one frame; shot as NAME
    local before
    sleep "${2:-1}"
    before="$(window_sum)"
    for _ in $(seq 2000); do
        kill -CONT "$SHOW_PID"
        sleep 0.004
        kill -STOP "$SHOW_PID"
        if [ "$(window_sum)" != "$before" ]; then
            shot "$1"
            return 0
        fi
    done
    kill -CONT "$SHOW_PID"
    fail "the show drew no frame in 2000 slices of 4 ms"
}
resident_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$SHOW_PID/status"; }
milliseconds() { echo $(($(date +%s%N) / 1000000)); }
# Waits until $1 seconds since the start, closing any notice meanwhile.
notices=0
until_second() {
    while [ $(($(milliseconds) - started)) -lt $(($1 * 1000)) ]; do
        kill -0 "$SHOW_PID" 2>/dev/null || fail "the show ended $(($(milliseconds) - started)) ms after its start"
        notices=$((notices + $(dismiss_all_notices)))
        sleep 0.2
    done
}
window_size() { xwininfo -id "$window" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}'; }

# alsa finds no device here: the show must fall back to silence by itself.
export SDL_AUDIODRIVER=alsa
launch_show "$FOUNTAIN_BUILD_DIR" "$work/stdout" "$work/stderr"
started=$SHOW_LAUNCHED_MS
window="$(wait_for_window '^morvel - The Fountain$' 60)" ||
    fail "no show window; stderr: $(tail -n3 "$work/stderr" | tr '\n' ' ')"

# Show time is about 7 s behind these seconds of the start.
until_second 4
shot black
check '[ "$(brightness black)" -le 8 ]' "the frame before the start gate must be black ($(brightness black)/1000)"

until_second 27
early_kb=$(resident_kb)
# The motion blur keeps nine tenths of the picture before and adds a tenth of
# the new frame: a frame drawn with it changes far less than one drawn
# without, at any frame rate. Pairs of frames in a row are compared: two
# sharp ones, two after b (the first may have been under way when the key
# came), two after b again.
stepped_from=$(($(milliseconds) - started))
kill -STOP "$SHOW_PID"
step_frame under_way
step_frame sharp_0
step_frame sharp_1
xdotool key --window "$window" b
step_frame blurred_0
step_frame blurred_1
xdotool key --window "$window" b
step_frame sharp_again_0
step_frame sharp_again_1
kill -CONT "$SHOW_PID"
echo "b stepped from $stepped_from to $(($(milliseconds) - started)) ms after the start"
sharp_change=$(fine_difference sharp_0 sharp_1)
blurred_change=$(fine_difference blurred_0 blurred_1)
sharp_again_change=$(fine_difference sharp_again_0 sharp_again_1)
echo "change in one frame (of 100000): $sharp_change sharp, $blurred_change after b," \
    "$sharp_again_change after b again"
check '[ "$sharp_change" -ge 100 ]' "the garden must change from frame to frame here ($sharp_change)"
check '[ $((blurred_change * 2)) -le "$sharp_change" ]' \
    "after b a frame must change at most half as much as a sharp one: $blurred_change, sharp $sharp_change"
check '[ "$sharp_again_change" -ge $((blurred_change * 2)) ]' \
    "after b again a frame must change at least twice as much as a blurred one: $sharp_again_change, blurred $blurred_change"

until_second 40
kill -STOP "$SHOW_PID"
sleep 5
kill -CONT "$SHOW_PID"
sleep 2
shot after_stall
sleep 1
shot after_stall_later
echo "garden after the stall: brightness $(brightness after_stall), change in a second $(difference after_stall after_stall_later)"
check '[ "$(brightness after_stall)" -ge 100 ]' "the garden after the stall must not be dark ($(brightness after_stall))"
check '[ "$(difference after_stall after_stall_later)" -ge 5 ]' "the show must go on drawing after the stall"

until_second 128
# Shown, the volumes are drawn lit and blended in bluish greys over the
# sunlit sand: the red of the picture falls against its blue, by 53 to 75 of
# 1000 in the frame after v. Without them it stays within 207 to 229 from
# 109 s to 161 s of show time (stills every second), and these frames, drawn
# without pauses, span seconds of it, tens on a busy machine.
stepped_from=$(($(milliseconds) - started))
kill -STOP "$SHOW_PID"
step_frame volumes_hidden_before 0
xdotool key --window "$window" v
step_frame volumes_maybe_shown 0
step_frame volumes_shown 0
xdotool key --window "$window" v
step_frame volumes_maybe_hidden 0
step_frame volumes_hidden_after 0
kill -CONT "$SHOW_PID"
echo "v stepped from $stepped_from to $(($(milliseconds) - started)) ms after the start"
echo "red over blue: $(red_over_blue volumes_hidden_before) before v, $(red_over_blue volumes_shown) with the volumes, $(red_over_blue volumes_hidden_after) after v again"
for hidden in volumes_hidden_before volumes_hidden_after; do
    check '[ $(($(red_over_blue $hidden) - $(red_over_blue volumes_shown))) -ge 25 ]' \
        "v must show the volumes: red over blue $(red_over_blue volumes_shown), $(red_over_blue $hidden) without"
done

until_second 135
# X has no windows of height 0; 1 is the least a window can be squeezed to.
xdotool windowsize "$window" 640 1
sleep 2
check '[ "$(window_size)" = 640x1 ]' "the window was not squeezed (it is $(window_size))"
kill -0 "$SHOW_PID" 2>/dev/null || fail "the show died on a 640 x 1 window"
xdotool windowsize "$window" 800 600
sleep 3
check '[ "$(window_size)" = 800x600 ]' "the window was not restored (it is $(window_size))"
shot island
echo "island after the resize: brightness $(brightness island)"
check '[ "$(brightness island)" -ge 250 ]' "the sunlit island must be bright after the resize ($(brightness island))"

until_second 277
late_kb=$(resident_kb)
echo "resident memory: $early_kb kB at 20 s of show time, $late_kb kB at 270 s"
# The later scenes add some 18 MB here (their programs in the rasterizer,
# the cube maps); 40 MB allows for other drivers' share and is what a leak
# of 16 kB a frame adds at 10 frames a second.
check '[ $((late_kb - early_kb)) -le 40960 ]' "resident memory grew by $(((late_kb - early_kb) / 1024)) MB from 20 s to 270 s"

while kill -0 "$SHOW_PID" 2>/dev/null && [ $(($(milliseconds) - started)) -lt 320000 ]; do
    notices=$((notices + $(dismiss_all_notices)))
    sleep 0.1
done
wait_for_exit "$SHOW_PID" 1 || fail "the show did not end by itself within 320 s"
elapsed=$(($(milliseconds) - started))
echo "exit status $EXIT_CODE after $elapsed ms; notices closed: $notices"
check '[ "$EXIT_CODE" -eq 0 ]' "the show must end with exit code 0, not $EXIT_CODE"
check '[ "$elapsed" -ge 287000 ] && [ "$elapsed" -le 293000 ]' "the show must end 287 to 293 s after its start, not after $elapsed ms"
check '! grep -q "FMOD error" "$work/stdout"' "a sound error was reported"
check '[ "$notices" -eq 0 ]' "the generated data must load without notices ($notices shown)"

[ "$failures" -eq 0 ] || exit 1
echo "PASS"
