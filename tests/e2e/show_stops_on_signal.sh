#!/usr/bin/env bash
# With the music open, SIGTERM (and so Ctrl-C's SIGINT) still ends the show:
# the sound library must not take these signals over.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/show_env.bash"

show_display
run_dir="$(show_data_dir)" || { echo "FAIL: no Data/ tree"; exit 1; }
for signal in TERM INT; do
    (cd "$run_dir" && exec "$FOUNTAIN_BIN") >"$SHOW_WORK/stdout" 2>"$SHOW_WORK/stderr" &
    SHOW_PID=$!
    # Past the 7-second gate: every track has been opened by then.
    for _ in $(seq 20); do
        show_dismiss_notices >/dev/null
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
    wait "$SHOW_PID"
    echo "SIG$signal: exit status $?"
    SHOW_PID=""
done
echo "PASS"
