#!/usr/bin/env bash
# With the music open, SIGTERM (and so Ctrl-C's SIGINT) still ends the show:
# the sound library must not take these signals over.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

run_dir="$(data_dir)" || fail "no Data/ tree"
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
    kill -0 "$SHOW_PID" 2>/dev/null || fail "the show ended by itself"
    signal_program "$signal" "$SHOW_PID"
    wait_for_exit "$SHOW_PID" 30 || fail "SIG$signal did not end the show"
    status=$EXIT_CODE
    echo "SIG$signal: exit status $status"
    [ "$status" -eq "$expected" ] || fail "SIG$signal gave exit status $status, not $expected"
done
echo "PASS"
