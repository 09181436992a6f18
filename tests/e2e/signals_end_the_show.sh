#!/usr/bin/env bash
# Ctrl-C and SIGTERM end the running show, as for any program started from a
# terminal (the sound library must not swallow them).
source "$(dirname "$0")/lib.sh"
work="$E2E_WORK"
cd "$FOUNTAIN_BUILD_DIR"
for signal in INT TERM; do
    # A background job of a script starts with SIGINT ignored; give the show
    # the default disposition a terminal would.
    python3 -c 'import os, signal, sys
signal.signal(signal.SIGINT, signal.SIG_DFL)
os.execv(sys.argv[1], sys.argv[1:])' "$FOUNTAIN_BIN" >"$work/out" 2>"$work/err" &
    pid=$!
    SHOW_PID=$pid
    wait_for_window '^morvel - The Fountain$' 60 >/dev/null || fail "no window"
    sleep 2
    kill -"$signal" "$pid"
    wait_for_exit "$pid" 10 || fail "SIG$signal did not end the show"
    echo "SIG$signal -> exit status $EXIT_CODE"
done
echo "PASS: signals end the show"
