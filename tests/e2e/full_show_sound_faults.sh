#!/usr/bin/env bash
# The show told to play through PulseAudio loses its sound in two ways: no
# server answers from the start, or the server is killed while the island's
# track plays. Either way it plays on silently through the whole script and
# ends by itself with exit code 0, as on a machine without a sound card.
# The serverless show's window is also covered whole by another, which GLUT
# then draws no frame of, across the island's change and from 270 s to the
# end: its script keeps time all the same, so the island's track starts in
# the first step past 100 s of show time (an undrawn one), the mirror's is
# switched in a drawn frame again, and the show ends 287 to 293 s after its
# start as e2e.full_show's does.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/sound_lib.bash"
source "$(dirname "${BASH_SOURCE[0]}")/cover_lib.bash"
[ -f "$FOUNTAIN_BUILD_DIR/Data/Models/Terrain.raw" ] || fail "no generated Data/ in $FOUNTAIN_BUILD_DIR"

began=$SECONDS
# One rasterizer thread each: the two runs stay cheap beside other tests.
mkdir -p "$E2E_WORK/serverless" "$E2E_WORK/killed"
start_show serverless "$FOUNTAIN_BUILD_DIR" LP_NUM_THREADS=1
serverless_pid=$SHOW_STARTED_PID
serverless_launched=$(milliseconds)
# In the background: it covers the window and sees when the show ends.
cover_show serverless "$serverless_pid" "$SHOW_DISPLAY" "$serverless_launched" &
OWN_PIDS+=("$!")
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
signal_own_child KILL "$killed_server"
wait "$killed_server" 2>/dev/null || true
echo "killed: server killed $((SECONDS - began)) s after the start"
sleep 2
kill -0 "$killed_pid" 2>/dev/null || complain "killed: the show died with its server"

finish_show serverless "$serverless_pid" "$began"
grep -q "the music plays silently" "$E2E_WORK/serverless/stderr" ||
    complain "serverless: the show did not say that the music plays silently"
# The cover held to the end is taken away once the show has gone.
for _ in $(seq 50); do
    [ "$(awk '$1 == "cover"' "$E2E_WORK/serverless/cover" 2>/dev/null | wc -l)" -ge 2 ] && break
    sleep 0.1
done
echo "serverless: covers (placed, removed, the show's end; ms after its start):"
cat "$E2E_WORK/serverless/cover" 2>/dev/null || true
check_switch_time serverless 1 0
check_switch_time serverless 2 100
check_switch_time serverless 3 190
check_switch_interval serverless 2
[[ "$(sync_line serverless 2)" == *" undrawn "* ]] ||
    complain "serverless: the island's change came in a drawn frame, not in a step under the cover"
[[ "$(sync_line serverless 3)" == *" shown "* ]] ||
    complain "serverless: the mirror's change was not drawn: the show does not draw again uncovered"
ended="$(awk '$4 == "ended" {print $5}' "$E2E_WORK/serverless/cover" 2>/dev/null)"
if [ -z "$ended" ]; then
    complain "serverless: the show did not end under the cover"
elif [ "$ended" -lt 287000 ] || [ "$ended" -gt 293000 ]; then
    complain "serverless: the show must end 287 to 293 s after its start, not after $ended ms"
fi
finish_show killed "$killed_pid" "$began"

if [ "$failures" -gt 0 ]; then
    for name in serverless killed; do report_program_labelled "the show $name"; done
    E2E_REPORTED=1
    exit 1
fi
echo "PASS"
