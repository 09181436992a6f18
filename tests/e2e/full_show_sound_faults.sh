#!/usr/bin/env bash
# The show told to play through PulseAudio loses its sound in two ways: no
# server answers from the start, or the server is killed while the island's
# track plays. Either way it plays on silently through the whole script and
# ends by itself with exit code 0, as on a machine without a sound card.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/sound_lib.bash"
[ -f "$FOUNTAIN_BUILD_DIR/Data/Models/Terrain.raw" ] || fail "no generated Data/ in $FOUNTAIN_BUILD_DIR"

began=$SECONDS
# One rasterizer thread each: the two runs stay cheap beside other tests.
mkdir -p "$E2E_WORK/serverless" "$E2E_WORK/killed"
start_show serverless "$FOUNTAIN_BUILD_DIR" LP_NUM_THREADS=1
serverless_pid=$SHOW_STARTED_PID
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
streams="$(PULSE_SERVER="unix:$E2E_WORK/killed/native" pactl list sink-inputs short | wc -l)"
echo "killed: the show has $streams streams on its server"
[ "$streams" -eq 3 ] || complain "killed: the show must play its three tracks to the server"
kill -9 "$killed_server"
wait "$killed_server" 2>/dev/null || true
echo "killed: server killed $((SECONDS - began)) s after the start"
sleep 2
kill -0 "$killed_pid" 2>/dev/null || complain "killed: the show died with its server"

finish_show serverless "$serverless_pid" "$began"
grep -q "the music plays silently" "$E2E_WORK/serverless/stderr" ||
    complain "serverless: the show did not say that the music plays silently"
finish_show killed "$killed_pid" "$began"

if [ "$failures" -gt 0 ]; then
    for name in serverless killed; do report_program_labelled "the show $name"; done
    E2E_REPORTED=1
    exit 1
fi
echo "PASS"
