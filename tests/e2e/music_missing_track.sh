#!/usr/bin/env bash
# Without the second music file the show opens the first track, then prints
# the sound error for the second and ends with exit code -1 (255).
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

run_dir="$(data_dir "Ostravel - Drift.mp3")" || { echo "FAIL: no Data/ tree"; exit 1; }
launch_show "$run_dir" "$E2E_WORK/stdout" "$E2E_WORK/stderr"
while kill -0 "$SHOW_PID" 2>/dev/null; do
    dismiss_all_notices >/dev/null
    sleep 0.2
done
status=0
wait "$SHOW_PID" || status=$?
SHOW_PID=""
echo "exit status $status"; cat "$E2E_WORK/stdout"
[ "$status" -eq 255 ] || { echo "FAIL: exit status $status, not 255"; exit 1; }
grep -q '^FMOD error! ([0-9]*) File access error' "$E2E_WORK/stdout" ||
    { echo "FAIL: no sound error line on standard output"; exit 1; }
echo "PASS"
