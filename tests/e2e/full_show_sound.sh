#!/usr/bin/env bash
# The whole show played through a private PulseAudio server, recorded from the
# server's monitor and checked against the decoded tracks: silence before the
# start gate, each track from the frame that switches to it (within that
# frame plus the latency the server reports for the show's streams), no gap,
# repeat or skip inside a track, and a seamless loop where a scene outlasts
# its track. It runs twice: once alone, and once beside a second recorded show
# whose garden plays a 90-s track, so that it loops there.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/sound_lib.bash"
checker="$FOUNTAIN_BUILD_DIR/tests/recording_sync"
data="$FOUNTAIN_BUILD_DIR/Data"
[ -f "$data/Models/Terrain.raw" ] && [ -d "$data/Music" ] || fail "no generated Data/ in $FOUNTAIN_BUILD_DIR"
opening="$data/Music/Brennock - Opening Theme.mp3"
drift="$data/Music/Ostravel - Drift.mp3"
depths="$data/Music/Quenmar - Depths.mp3"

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

# check_recording NAME TRACK1 TRACK2 TRACK3 [--loop]: stops the recording and
# the server and compares the recording with the tracks.
check_recording() {
    local name="$1" dir="$E2E_WORK/$1"
    shift
    signal_own_child TERM "${PAREC_OF[$name]}"
    wait "${RECORDER_OF[$name]}" 2>/dev/null || true
    signal_own_child TERM "${SERVER_OF[$name]}"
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
# The second show is the load: it draws with two rasterizer threads.
recorded_show looping "$swapped" LP_NUM_THREADS=2
looping_pid=$SHOW_STARTED_PID
finish_show loaded "$loaded_pid" "$began"
finish_show looping "$looping_pid" "$began"
check_recording loaded "$opening" "$drift" "$depths"
check_recording looping "$depths" "$drift" "$opening" --loop

if [ "$failures" -gt 0 ]; then
    for name in quiet loaded looping; do report_program_labelled "the show $name"; done
    E2E_REPORTED=1
    exit 1
fi
echo "PASS"
