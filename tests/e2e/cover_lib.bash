# Helpers for the scripts that cover the show's window whole with another
# (sourced after lib.sh and sound_lib.bash, not run as a test). GLUT draws no
# frame of a window that another covers whole; the show's script must keep
# its time all the same.

milliseconds() { echo $(($(date +%s%N) / 1000000)); }

# cover_display DISPLAY: maps a plain window over the whole display (a screen
# of start_display, 1024 x 768) and waits until it is viewable; sets
# COVER_PID. Without a window manager the newest window is on top.
cover_display() {
    DISPLAY="$1" xmessage -geometry 1024x768+0+0 -title show-cover covered >/dev/null 2>&1 &
    COVER_PID=$!
    for _ in $(seq 300); do
        DISPLAY="$1" xwininfo -name show-cover 2>/dev/null | grep -q 'Map State: IsViewable' &&
            return 0
        sleep 0.1
    done
    return 1
}

# hold_cover NAME PID DISPLAY LAUNCHED_MS UNTIL_MS: covers the display until
# UNTIL_MS or until the show PID has ended; adds a line "cover PLACED REMOVED"
# to NAME/cover, followed by "ended WHEN" when the show ended under it
# (milliseconds since the launch, polled every 0.1 s).
hold_cover() {
    local dir="$E2E_WORK/$1" pid="$2" display="$3" launched="$4" until="$5" placed ended=""
    cover_display "$display" || echo "no cover window" >>"$dir/cover"
    placed=$(($(milliseconds) - launched))
    while [ "$(milliseconds)" -lt "$until" ] && kill -0 "$pid" 2>/dev/null; do sleep 0.1; done
    kill -0 "$pid" 2>/dev/null || ended=$(($(milliseconds) - launched))
    signal_own_child TERM "$COVER_PID"
    wait "$COVER_PID" 2>/dev/null || true
    echo "cover $placed $(($(milliseconds) - launched))${ended:+ ended $ended}" >>"$dir/cover"
}

# cover_show NAME PID DISPLAY LAUNCHED_MS, run in the background: from the
# show's opening (its first sync line) it covers the show's display across
# the island's change, from 90 to 115 s of show time, and again from 270 s
# until the show has ended (or 320 s after its launch).
cover_show() {
    local name="$1" pid="$2" display="$3" launched="$4" opened
    for _ in $(seq 1500); do
        grep -q '^sync: track 1 ' "$E2E_WORK/$name/stderr" && break
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    opened=$(milliseconds)
    while [ "$(milliseconds)" -lt $((opened + 90000)) ]; do sleep 0.1; done
    hold_cover "$name" "$pid" "$display" "$launched" $((opened + 115000))
    while [ "$(milliseconds)" -lt $((opened + 270000)) ]; do sleep 0.1; done
    kill -0 "$pid" 2>/dev/null || return 0
    hold_cover "$name" "$pid" "$display" "$launched" $((launched + 320000))
}

# sync_line NAME TRACK: the show's sync line for the step that switched to
# TRACK, or nothing. Its fields: 5 timeline step done, 6 "shown" or
# "undrawn", 7 when the step ended, 9 when the step before it ended (these
# three monotonic seconds), 11 the show time and 13 the frame time the step
# ran with (seconds on the show's clock).
sync_line() { grep -m1 "^sync: track $2 " "$E2E_WORK/$1/stderr" || true; }

# check_switch_time NAME TRACK DUE: the script switched to TRACK in the first
# step past DUE seconds of show time (the digits printed allow 2 us).
check_switch_time() {
    local line
    line="$(sync_line "$1" "$2")"
    [ -n "$line" ] || { complain "$1: no sync line for track $2"; return; }
    [ "$(wc -w <<<"$line")" -eq 13 ] || { complain "$1: sync line without show time: $line"; return; }
    awk -v due="$3" '{
        printf "track %d: switched at %.6f s of show time, in a step of %.1f ms (%s)\n",
            $3, $11, 1000 * $13, $6
        exit !($11 > due && $11 - $13 <= due + 2e-6)
    }' <<<"$line" || complain "$1: track $2 must start in the first step past $3 s of show time"
}

# check_switch_interval NAME TRACK: on the monotonic clock the switch to
# TRACK came as long after the opening's as the show times of their steps
# say, within what each step's clock sample may lie before its timeline step
# (it was taken after the step before it ended) and 0.1 ms for the show
# clock's single-precision milliseconds.
check_switch_interval() {
    local first later
    first="$(sync_line "$1" 1)"
    later="$(sync_line "$1" "$2")"
    [ "$(wc -w <<<"$first")" -eq 13 ] && [ "$(wc -w <<<"$later")" -eq 13 ] || return 0
    awk 'NR == 1 {t1 = $5; s1 = $11; f1 = $7 - $9; next} {
        real = $5 - t1
        show = $11 - s1
        printf "track %d: %.6f s after the opening on the monotonic clock, %.6f s of show time\n",
            $3, real, show
        exit !(real - show >= -f1 - 1e-4 && real - show <= $7 - $9 + 1e-4)
    }' <<<"$first"$'\n'"$later" ||
        complain "$1: the switch to track $2 and the opening are not as far apart as their show times"
}
