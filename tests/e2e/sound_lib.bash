# Helpers for the scripts that play the show through a private PulseAudio
# server (sourced after lib.sh, not run as a test).
export SDL_AUDIODRIVER=pulseaudio
# The clients' and servers' own files (cookies, caches) stay in the work folder.
export HOME="$E2E_WORK/home"
mkdir -p "$HOME"
command -v pulseaudio >/dev/null && command -v pactl >/dev/null ||
    fail "pulseaudio and pactl are needed (packages pulseaudio, pulseaudio-utils)"

# Everything started here is ended by its pid, also when the script fails.
OWN_PIDS=()
sound_cleanup() {
    local code=$? pid
    # Reported before the shows are ended here.
    [ "$code" -eq 0 ] || report_failure
    for pid in "${OWN_PIDS[@]}"; do signal_own_child TERM "$pid"; done
    (exit "$code")
    e2e_cleanup
}
trap sound_cleanup EXIT

# start_server NAME: a server with a null sink "out" whose socket is
# $E2E_WORK/NAME/native; sets SERVER_PID.
start_server() {
    local dir="$E2E_WORK/$1"
    mkdir -p "$dir/runtime"
    HOME="$dir" PULSE_RUNTIME_PATH="$dir/runtime" pulseaudio -n --daemonize=no \
        --exit-idle-time=-1 --log-target=stderr \
        -L "module-null-sink sink_name=out" \
        -L "module-native-protocol-unix socket=$dir/native auth-anonymous=1" \
        >"$dir/server.log" 2>&1 &
    SERVER_PID=$!
    OWN_PIDS+=("$SERVER_PID")
    for _ in $(seq 100); do
        PULSE_SERVER="unix:$dir/native" pactl info >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    cat "$dir/server.log"
    fail "the sound server $1 did not answer"
}

# start_display NAME: an X server of its own for the show NAME; sets
# SHOW_DISPLAY. Shows must not share one: freeglut stops drawing a window
# that another covers whole, and a switch that no frame shows cannot be held
# against the picture.
start_display() {
    start_xvfb 1024x768x24 || fail "no X server for $1"
    OWN_PIDS+=("$XVFB_PID")
    SHOW_DISPLAY="$XVFB_DISPLAY"
}

# start_show NAME DATA_PARENT [VAR=VALUE...]: the show in DATA_PARENT on a
# display of its own, playing to the server NAME (or to a socket nobody
# serves); sets SHOW_STARTED_PID.
start_show() {
    local name="$1" parent="$2"
    shift 2
    start_display "$name"
    (cd "$parent" && exec env PULSE_SERVER="unix:$E2E_WORK/$name/native" FOUNTAIN_SYNC_LOG=1 \
        DISPLAY="$SHOW_DISPLAY" "$@" "$FOUNTAIN_BIN") \
        >"$E2E_WORK/$name/stdout" 2>"$E2E_WORK/$name/stderr" &
    SHOW_STARTED_PID=$!
    RECORD_DIR="$parent" record_program "the show $name" "$SHOW_STARTED_PID" \
        "$E2E_WORK/$name/stdout" "$E2E_WORK/$name/stderr" env PULSE_SERVER="unix:$E2E_WORK/$name/native" \
        FOUNTAIN_SYNC_LOG=1 DISPLAY="$SHOW_DISPLAY" "$@" "$FOUNTAIN_BIN"
    OWN_PIDS+=("$SHOW_STARTED_PID")
}

failures=0
complain() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# finish_show NAME PID START_SECONDS: waits for the end, then checks the exit
# code, the length and that the script ran to its last scene.
finish_show() {
    local name="$1" pid="$2" began="$3"
    wait_for_exit "$pid" 420 || { complain "$name: the show did not end by itself"; return 1; }
    local took=$((SECONDS - began))
    echo "$name: exit code $EXIT_CODE after $took s"
    [ "$EXIT_CODE" -eq 0 ] || complain "$name: exit code $EXIT_CODE"
    # 7 s start gate and 280 s of script, timed on the show's clock.
    [ "$took" -ge 285 ] || complain "$name: ended after $took s, before the script was over"
    if grep -q "FMOD error" "$E2E_WORK/$name/stdout"; then complain "$name: sound error"; fi
    grep -q '^sync: track 3 ' "$E2E_WORK/$name/stderr" ||
        complain "$name: the script never reached the mirror sphere"
}

