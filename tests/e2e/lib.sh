# Helpers for the end-to-end scripts (sourced, not run as a test).
set -euo pipefail
: "${FOUNTAIN_BIN:?the show binary}"
: "${FOUNTAIN_BUILD_DIR:?the build directory}"
export LC_ALL=C.UTF-8
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

# fail, and what a failing script says about the programs it ran; a failed
# script also keeps its work folder.
source "$(dirname "${BASH_SOURCE[0]}")/program_report.bash"

# Sends a signal to a process only while it is still a child of this shell.
# Process ids here run only to 32768 and come round again within minutes on a
# busy machine, so the id of a child that has ended, and that bash has already
# reaped, may by now name another program: another test's, or another run's.
signal_own_child() {
    local signal="$1" pid="$2" parent
    parent="$(ps -o ppid= -p "$pid" 2>/dev/null | tr -d ' ')" || return 0
    [ "$parent" = "$BASHPID" ] || return 0
    kill "-$signal" "$pid" 2>/dev/null || true
}

# Every script runs on its own Xvfb: ctest runs them in parallel, and a show
# must never take another test's window or keys for its own. A script that
# starts a show stores its pid in SHOW_PID so that it is ended with the script.
SHOW_PID=""
E2E_XVFB_PID=""
E2E_CHILDREN=()  # other programs of the script's, ended with it (a recorder, say)
E2E_WORK="$(mktemp -d /tmp/fountain-e2e-XXXXXX)"
e2e_cleanup() {
    local code=$?
    [ "$code" -eq 0 ] || report_failure
    if [ -n "$SHOW_PID" ]; then signal_own_child KILL "$SHOW_PID"; fi
    local child
    for child in "${E2E_CHILDREN[@]}"; do signal_own_child TERM "$child"; done
    if [ -n "$E2E_XVFB_PID" ]; then signal_own_child TERM "$E2E_XVFB_PID"; fi
    if [ "$code" -eq 0 ]; then
        rm -rf "$E2E_WORK"
    else
        echo "--- the script's files are kept in $E2E_WORK" >&2
    fi
    exit "$code"
}
trap e2e_cleanup EXIT
# start_xvfb SCREEN: an Xvfb with that screen on a display number of its own,
# once it answers; sets XVFB_PID and XVFB_DISPLAY. The number is drawn at
# random. Xvfb's own choice (-displayfd) is the lowest free number, which is
# the one a server that is just going away has freed; when many start and
# stop at once, that server may still remove the socket of the new one that
# took its number, which then answers no new client.
start_xvfb() {
    local screen="$1" number
    for _ in $(seq 20); do
        number=$((1000 + RANDOM % 30000))
        if [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ]; then continue; fi
        # -noreset: the server does not start over each time its last client
        # leaves, which the scripts make it do between one show and the next.
        Xvfb ":$number" -noreset -screen 0 "$screen" -nolisten tcp >/dev/null 2>&1 &
        XVFB_PID=$!
        # Many scripts start their displays at once on a busy machine: allow time.
        for _ in $(seq 300); do
            kill -0 "$XVFB_PID" 2>/dev/null || break
            if DISPLAY=":$number" xwininfo -root >/dev/null 2>&1; then
                XVFB_DISPLAY=":$number"
                return 0
            fi
            sleep 0.1
        done
        signal_own_child TERM "$XVFB_PID"
        wait "$XVFB_PID" 2>/dev/null || true
    done
    return 1
}

start_private_display() {
    if [ -n "$E2E_XVFB_PID" ]; then signal_own_child TERM "$E2E_XVFB_PID"; fi
    start_xvfb 1280x1024x24 || { echo "FAIL: no private Xvfb answered" >&2; exit 1; }
    E2E_XVFB_PID=$XVFB_PID
    export DISPLAY="$XVFB_DISPLAY"
}
start_private_display

# Starts the show in folder $1 with stdout and stderr to $2 and $3 (and the
# arguments after them), and sets SHOW_PID. With many servers starting and stopping at once, a fresh Xvfb can
# lose its socket to one that is just going away (the show then says "failed
# to open display" and ends with 1 before it did anything); the show is then
# started again on a new display, at most three times. Returns as soon as the
# show's window exists, or after a second when it is still starting.
SHOW_LAUNCHED_MS=""  # when launch_show last started the show, in ms since the epoch
launch_show() {
    local folder="$1" out="$2" err="$3"
    shift 3
    for _ in 1 2 3; do
        SHOW_LAUNCHED_MS=$(($(date +%s%N) / 1000000))
        (cd "$folder" && exec "$FOUNTAIN_BIN" "$@") >"$out" 2>"$err" &
        SHOW_PID=$!
        RECORD_DIR="$folder" record_program "the show" "$SHOW_PID" "$out" "$err" "$FOUNTAIN_BIN"
        for _ in $(seq 10); do
            kill -0 "$SHOW_PID" 2>/dev/null || break
            xdotool search --name '^morvel - The Fountain$' >/dev/null 2>&1 && return 0
            sleep 0.1
        done
        if ! kill -0 "$SHOW_PID" 2>/dev/null && grep -q "failed to open display" "$err"; then
            wait "$SHOW_PID" 2>/dev/null || true
            SHOW_PID=""
            start_private_display
            continue
        fi
        return 0
    done
    return 0
}

# Waits until a window whose name matches the pattern exists; prints its id.
wait_for_window() {
    local pattern="$1" seconds="${2:-60}" id=""
    for _ in $(seq $((seconds * 10))); do
        id="$(xdotool search --name "$pattern" 2>/dev/null | head -n1 || true)"
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}

# Waits for a child of this shell to end, at most the given seconds, and
# sets EXIT_CODE; fails (and kills it) when it is still running by then.
# Call it directly, not in $(...): only this shell can wait for its child.
EXIT_CODE=""
wait_for_exit() {
    local pid="$1" seconds="$2"
    for _ in $(seq $((seconds * 10))); do
        if ! kill -0 "$pid" 2>/dev/null; then
            EXIT_CODE=0
            wait "$pid" || EXIT_CODE=$?
            program_ended "$pid" "$EXIT_CODE"
            [ "$pid" = "$SHOW_PID" ] && SHOW_PID=""
            return 0
        fi
        sleep 0.1
    done
    signal_program TERM "$pid"
    return 1
}

# Prints the id of the first window named exactly $1, found with xwininfo:
# SDL's message boxes name themselves in UTF-8 only, which xdotool's name
# search does not match.
find_window_named() {
    xwininfo -root -tree 2>/dev/null | grep -F " \"$1\": (" | awk '{print $1; exit}'
}

# Waits for a modal notice with the given caption and presses Return on it.
dismiss_notice() {
    local caption="$1" seconds="${2:-30}" id=""
    for _ in $(seq $((seconds * 10))); do
        id="$(find_window_named "$caption")"
        if [ -n "$id" ]; then
            sleep 0.2
            xdotool key --window "$id" Return 2>/dev/null || true
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# Prints the directory to run the show in: the build directory when the
# generator has written the whole Data/ tree there, otherwise a stand-in tree
# made by show_fixtures (optionally without one music file).
data_dir() {
    local leave_out="${1:-}"
    local music="$FOUNTAIN_BUILD_DIR/Data/Music"
    if [ -z "$leave_out" ] && [ -f "$music/Brennock - Opening Theme.mp3" ] &&
        [ -f "$music/Ostravel - Drift.mp3" ] && [ -f "$music/Quenmar - Depths.mp3" ] &&
        [ -f "$FOUNTAIN_BUILD_DIR/Data/Models/Terrain.raw" ]; then
        echo "$FOUNTAIN_BUILD_DIR"
        return 0
    fi
    "$FOUNTAIN_BUILD_DIR/tests/show_fixtures" "$E2E_WORK/run" "$leave_out" >&2
    echo "$E2E_WORK/run"
}

# Closes every notice box that is open now; prints how many it closed.
# SDL names its boxes in UTF-8 only, which xdotool's name search misses, so
# they are found in xwininfo's tree.
dismiss_all_notices() {
    local closed=0 window
    for window in $(xwininfo -root -tree 2>/dev/null |
        grep -E '^ +0x[0-9a-f]+ "(Error|Warning|Erroneous call to filename)":' |
        awk '{print $1}'); do
        xdotool key --window "$window" Return 2>/dev/null && closed=$((closed + 1))
    done
    echo "$closed"
}

# Mean brightness (0..255) of the show's window, from a screenshot of the root.
window_brightness() {
    import -window root -crop 800x600+100+100 -depth 8 ppm:- 2>/dev/null | python3 -c '
import sys
data = sys.stdin.buffer.read()
fields, pos = [], 0
while len(fields) < 4:
    while data[pos:pos + 1].isspace(): pos += 1
    if data[pos:pos + 1] == b"#":
        pos = data.index(b"\n", pos)
        continue
    end = pos
    while not data[end:end + 1].isspace(): end += 1
    fields.append(data[pos:end]); pos = end
pixels = data[pos + 1:]
print(round(sum(pixels) / max(1, len(pixels))))'
}

# For a show started with launch_show: waits until its window shows a picture
# (past the black start), then presses Esc and expects exit code 0.
expect_show_draws_then_escape() {
    local what="$1" window brightness=0
    window="$(wait_for_window '^morvel - The Fountain$' 60)" || fail "$what: no show window"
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
    echo "$what: draws (mean brightness $brightness), Esc -> 0"
}
