#!/usr/bin/env bash
# The show's command line: GLUT's X options and --window play the show; an
# argument neither knows is refused with one line and exit code 2, before any
# window. Where game mode is possible (offered here by a preloaded stand-in,
# since Xvfb has none) the show takes it, unless --window keeps it in its
# 800x600 window at (100, 100).
source "$(dirname "$0")/lib.sh"
: "${FOUNTAIN_GAME_MODE_STAND_IN:?}"
work="$E2E_WORK"
folder="$(data_dir)"

"$FOUNTAIN_BIN" --help >"$work/help"
for option in --window -display -geometry -iconic -direct -indirect -gldebug -sync; do
    grep -q -- "$option\b" "$work/help" || fail "--help does not list $option"
done

# Refused: arguments | what the one line names
while IFS='|' read -r arguments names; do
    status=0
    # shellcheck disable=SC2086
    (cd "$folder" && "$FOUNTAIN_BIN" $arguments) >"$work/out" 2>"$work/err" || status=$?
    [ "$status" -eq 2 ] || fail "fountain $arguments: exit code $status, not 2"
    [ ! -s "$work/out" ] || fail "fountain $arguments wrote on stdout: $(cat "$work/out")"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "fountain $arguments: not one line: $(cat "$work/err")"
    grep -q "^fountain: .*'$names'.*--help" "$work/err" ||
        fail "fountain $arguments: '$(cat "$work/err")' does not name '$names' and --help"
    if xdotool search --name '^morvel - The Fountain$' >/dev/null 2>&1; then
        fail "fountain $arguments opened a window"
    fi
    echo "fountain $arguments: refused ($(cat "$work/err"))"
done <<EOF_TABLE
--bogus|--bogus
-x|-x
--window extra|extra
-sync --windows|--windows
-display|-display
--window -geometry|-geometry
EOF_TABLE

# The show's window: its title, size and place.
expect_window() {
    local what="$1" window geometry
    window="$(wait_for_window '^morvel - The Fountain$' 60)" ||
        fail "$what: no window titled 'morvel - The Fountain'; the show wrote: $(cat "$work/err")"
    geometry="$(xdotool getwindowgeometry "$window")"
    grep -q "Geometry: 800x600" <<<"$geometry" || fail "$what: the window is not 800x600: $geometry"
    grep -q "Position: 100,100" <<<"$geometry" || fail "$what: the window is not at (100, 100): $geometry"
}

# The show with the stand-in preloaded, started as launch_show starts it.
real_show="$FOUNTAIN_BIN"
preloaded="$work/fountain-with-game-mode"
printf '#!/bin/sh\nLD_PRELOAD="%s" exec "%s" "$@"\n' "$FOUNTAIN_GAME_MODE_STAND_IN" "$real_show" >"$preloaded"
chmod +x "$preloaded"

# Played: arguments | game mode offered | the display the show takes | waits
# for a picture before Esc
while IFS='|' read -r arguments offered expected picture; do
    # The display is named when the case runs: an earlier case may have had
    # to start the show again on a new one.
    arguments="${arguments//@DISPLAY@/$DISPLAY}"
    what="fountain $arguments${offered:+ (game mode offered)}"
    FOUNTAIN_BIN="$real_show"
    [ -n "$offered" ] && FOUNTAIN_BIN="$preloaded"
    # shellcheck disable=SC2086
    launch_show "$folder" "$work/out" "$work/err" $arguments
    if [ "$expected" = window ]; then
        expect_window "$what"
        ! xdotool search --name '^game mode stand-in$' >/dev/null 2>&1 || fail "$what entered game mode"
        if [ -n "$picture" ]; then
            expect_show_draws_then_escape "$what"
            continue
        fi
        window="$(wait_for_window '^morvel - The Fountain$' 5)"
        xdotool key --window "$window" Escape 2>/dev/null || true
        wait_for_exit "$SHOW_PID" 60 || fail "$what: the show did not end on Esc"
        [ "$EXIT_CODE" -eq 0 ] || fail "$what: exit code $EXIT_CODE after Esc"
        echo "$what: its window, Esc -> 0"
        continue
    fi
    window="$(wait_for_window '^game mode stand-in$' 60)" ||
        fail "$what did not enter game mode; the show wrote: $(cat "$work/err")"
    ! xdotool search --name '^morvel - The Fountain$' >/dev/null 2>&1 ||
        fail "$what opened its window as well as entering game mode"
    brightness=0
    for _ in $(seq 60); do
        kill -0 "$SHOW_PID" 2>/dev/null || break
        brightness="$(window_brightness)"
        [ "$brightness" -ge 5 ] && break
        sleep 1
    done
    [ "$brightness" -ge 5 ] || fail "$what: the picture stays black (mean $brightness)"
    xdotool key --window "$window" Escape 2>/dev/null || true
    wait_for_exit "$SHOW_PID" 20 || fail "$what: the show did not end on Esc"
    [ "$EXIT_CODE" -eq 0 ] || fail "$what: exit code $EXIT_CODE after Esc"
    echo "$what: game mode, draws (mean brightness $brightness), Esc -> 0"
done <<EOF_TABLE
--window||window|yes
-w -sync -display @DISPLAY@ -geometry 640x480+7+9||window|
-gldebug -direct -iconic||window|
|yes|game mode|yes
--window|yes|window|
EOF_TABLE
echo "PASS"
