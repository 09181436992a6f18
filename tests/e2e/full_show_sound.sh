#!/usr/bin/env bash
# The whole show played through a private PulseAudio server, recorded from the
# server's monitor and checked against the decoded tracks: silence before the
# start gate, each track from the frame that switches to it (within that
# frame plus the latency the server reports for the show's streams), no gap,
# repeat or skip inside a track, and a seamless loop where a scene outlasts
# its track. It runs twice: once alone, once beside a second recorded show
# (whose garden track is a 90-s one, so that it loops) and two more shows that
# lose their sound: one finds no server, one has its server killed on the
# island. Both of those must play on silently and end with exit code 0.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
export SDL_AUDIODRIVER=pulseaudio
# The clients' and servers' own files (cookies, caches) stay in the work folder.
export HOME="$E2E_WORK/home"
mkdir -p "$HOME"
command -v pulseaudio >/dev/null && command -v parec >/dev/null && command -v pactl >/dev/null ||
    fail "pulseaudio, parec and pactl are needed (packages pulseaudio, pulseaudio-utils)"
checker="$FOUNTAIN_BUILD_DIR/tests/recording_sync"
data="$FOUNTAIN_BUILD_DIR/Data"
[ -f "$data/Models/Terrain.raw" ] && [ -d "$data/Music" ] || fail "no generated Data/ in $FOUNTAIN_BUILD_DIR"
opening="$data/Music/Brennock - Opening Theme.mp3"
drift="$data/Music/Ostravel - Drift.mp3"
depths="$data/Music/Quenmar - Depths.mp3"

# Everything started here is ended by its pid, also when the script fails.
OWN_PIDS=()
sound_cleanup() {
    local code=$? pid
    for pid in "${OWN_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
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

# start_recording NAME: records the sink's monitor with arrival times; sets
# PAREC_PID and RECORDER_PID.
start_recording() {
    local dir="$E2E_WORK/$1"
    mkfifo "$dir/pipe"
    "$checker" record "$dir/recording.raw" "$dir/recording.times" <"$dir/pipe" &
    RECORDER_PID=$!
    OWN_PIDS+=("$RECORDER_PID")
    PULSE_SERVER="unix:$dir/native" parec -d out.monitor --raw --format=s16le --rate=44100 \
        --channels=2 --latency-msec=10 >"$dir/pipe" &
    PAREC_PID=$!
    OWN_PIDS+=("$PAREC_PID")
}

# watch_latency NAME: every 2 s, the largest latency (buffer plus sink) the
# server reports for any of the show's streams goes to NAME/latency.
watch_latency() {
    local dir="$E2E_WORK/$1"
    while :; do
        PULSE_SERVER="unix:$dir/native" pactl list sink-inputs 2>/dev/null |
            awk '/Buffer Latency:/ {b = $3} /Sink Latency:/ {print b + $3}' >>"$dir/latency" || true
        sleep 2
    done &
    OWN_PIDS+=("$!")
}

# start_display NAME: an X server of its own for the show NAME; sets
# SHOW_DISPLAY. Shows must not share one: freeglut stops drawing a window
# that another covers whole, and with it the show's script.
start_display() {
    local file="$E2E_WORK/$1/display"
    Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp >"$file" 2>/dev/null &
    OWN_PIDS+=("$!")
    for _ in $(seq 300); do
        [ -s "$file" ] && break
        sleep 0.1
    done
    SHOW_DISPLAY=":$(head -n1 "$file")"
    for _ in $(seq 100); do
        DISPLAY="$SHOW_DISPLAY" xwininfo -root >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    fail "no X server for $1"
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
    OWN_PIDS+=("$SHOW_STARTED_PID")
}

failures=0
complain() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# finish_show NAME PID: waits for the end, then checks exit code and length.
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

# check_recording NAME TRACK1 TRACK2 TRACK3 [--loop]: stops the recording and
# the server and compares the recording with the tracks.
check_recording() {
    local name="$1" dir="$E2E_WORK/$1"
    shift
    kill "${PAREC_OF[$name]}" 2>/dev/null || true
    wait "${RECORDER_OF[$name]}" 2>/dev/null || true
    kill "${SERVER_OF[$name]}" 2>/dev/null || true
    local latency
    latency="$(sort -n "$dir/latency" 2>/dev/null | tail -n1)"
    [ -n "$latency" ] || { complain "$name: the server never reported a stream latency"; return; }
    echo "--- $name: largest stream latency the server reported: $((latency / 1000)) ms"
    "$checker" check "$dir/recording.raw" "$dir/recording.times" "$dir/stderr" \
        "$((latency / 1000))" "$@" || complain "$name: the recording does not follow the script"
}

declare -A PAREC_OF RECORDER_OF SERVER_OF
recorded_show() {
    local name="$1" parent="$2"
    shift 2
    mkdir -p "$E2E_WORK/$name"
    start_server "$name"
    SERVER_OF[$name]=$SERVER_PID
    start_recording "$name"
    PAREC_OF[$name]=$PAREC_PID
    RECORDER_OF[$name]=$RECORDER_PID
    watch_latency "$name"
    sleep 1  # the recording runs before the show opens its streams
    start_show "$name" "$parent" "$@"
}

# ---- alone --------------------------------------------------------------
# One rasterizer thread: the run stays cheap beside other tests.
began=$SECONDS
recorded_show quiet "$FOUNTAIN_BUILD_DIR" LP_NUM_THREADS=1
quiet_pid=$SHOW_STARTED_PID
finish_show quiet "$quiet_pid" "$began"
check_recording quiet "$opening" "$drift" "$depths"

# ---- loaded ---------------------------------------------------------------
# The second show's garden plays the 90-s track "Depths", so it loops there.
swapped="$E2E_WORK/swapped"
mkdir -p "$swapped/Data/Music"
for entry in "$data"/*; do
    [ "$(basename "$entry")" = Music ] || ln -s "$entry" "$swapped/Data/"
done
ln -s "$depths" "$swapped/Data/Music/Brennock - Opening Theme.mp3"
ln -s "$drift" "$swapped/Data/Music/Ostravel - Drift.mp3"
ln -s "$opening" "$swapped/Data/Music/Quenmar - Depths.mp3"

began=$SECONDS
recorded_show loaded "$FOUNTAIN_BUILD_DIR" LP_NUM_THREADS=1
loaded_pid=$SHOW_STARTED_PID
recorded_show looping "$swapped" LP_NUM_THREADS=2
looping_pid=$SHOW_STARTED_PID
mkdir -p "$E2E_WORK/serverless"
start_show serverless "$FOUNTAIN_BUILD_DIR" LP_NUM_THREADS=1
serverless_pid=$SHOW_STARTED_PID
mkdir -p "$E2E_WORK/killed"
start_server killed
killed_server=$SERVER_PID
start_show killed "$FOUNTAIN_BUILD_DIR" LP_NUM_THREADS=1
killed_pid=$SHOW_STARTED_PID

# The server goes away 20 s into the island, while track 2 plays.
for _ in $(seq 2400); do
    grep -q '^sync: track 2 ' "$E2E_WORK/killed/stderr" && break
    kill -0 "$killed_pid" 2>/dev/null || break
    sleep 0.1
done
sleep 20
PULSE_SERVER="unix:$E2E_WORK/killed/native" pactl list sink-inputs short | grep -q . ||
    complain "killed: the show had no stream open on its server"
kill -9 "$killed_server"
wait "$killed_server" 2>/dev/null || true
echo "killed: server killed $((SECONDS - began)) s after the start"
sleep 2
kill -0 "$killed_pid" 2>/dev/null || complain "killed: the show died with its server"

finish_show loaded "$loaded_pid" "$began"
finish_show looping "$looping_pid" "$began"
finish_show serverless "$serverless_pid" "$began"
grep -q "plays silently" "$E2E_WORK/serverless/stderr" ||
    complain "serverless: the show did not say that the music plays silently"
finish_show killed "$killed_pid" "$began"
check_recording loaded "$opening" "$drift" "$depths"
check_recording looping "$depths" "$drift" "$opening" --loop

if [ "$failures" -gt 0 ]; then
    for name in quiet loaded looping serverless killed; do
        echo "--- $name stderr"
        tail -5 "$E2E_WORK/$name/stderr"
    done
    exit 1
fi
echo "PASS"
