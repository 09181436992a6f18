#!/usr/bin/env bash
# With the music open, SIGTERM (and so Ctrl-C's SIGINT) still ends the show:
# the sound library must not take these signals over.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

run_dir="$(data_dir)" || { echo "FAIL: no Data/ tree"; exit 1; }
# A signal that ends the process by its default action gives the shell
# 128 + its number: 143 for SIGTERM, 130 for SIGINT.
for case in TERM:143 INT:130; do
    signal="${case%%:*}" expected="${case#*:}"
    launch_show "$run_dir" "$E2E_WORK/stdout" "$E2E_WORK/stderr"
    # Past the 7-second gate: every track has been opened by then.
    for _ in $(seq 20); do
        dismiss_all_notices >/dev/null
        sleep 0.5
    done
    kill -0 "$SHOW_PID" 2>/dev/null || { echo "FAIL: the show ended by itself"; exit 1; }
    kill -"$signal" "$SHOW_PID"
    for _ in $(seq 100); do
        kill -0 "$SHOW_PID" 2>/dev/null || break
        sleep 0.3
    done
    if kill -0 "$SHOW_PID" 2>/dev/null; then
        kill -KILL "$SHOW_PID"
        echo "FAIL: SIG$signal did not end the show"
        exit 1
    fi
    status=0
    wait "$SHOW_PID" || status=$?
    echo "SIG$signal: exit status $status"
    SHOW_PID=""
    [ "$status" -eq "$expected" ] || { echo "FAIL: SIG$signal gave exit status $status, not $expected"; exit 1; }
done
echo "PASS"
