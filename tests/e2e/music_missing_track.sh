#!/usr/bin/env bash
# Without the second music file the show opens the first track, then prints
# the sound error for the second and ends with exit code -1 (255).
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/show_env.bash"

show_display
run_dir="$(show_data_dir "Ostravel - Drift.mp3")" || { echo "FAIL: no Data/ tree"; exit 1; }
(cd "$run_dir" && exec "$FOUNTAIN_BIN") >"$SHOW_WORK/stdout" 2>"$SHOW_WORK/stderr" &
SHOW_PID=$!
while kill -0 "$SHOW_PID" 2>/dev/null; do
    show_dismiss_notices >/dev/null
    sleep 0.2
done
wait "$SHOW_PID"
status=$?
SHOW_PID=""
echo "exit status $status"; cat "$SHOW_WORK/stdout"
[ "$status" -eq 255 ] || { echo "FAIL: exit status $status, not 255"; exit 1; }
grep -q '^FMOD error! ([0-9]*) File access error' "$SHOW_WORK/stdout" ||
    { echo "FAIL: no sound error line on standard output"; exit 1; }
echo "PASS"
