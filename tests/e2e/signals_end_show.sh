#!/usr/bin/env bash
# SIGINT (Ctrl-C) and SIGTERM (kill, the end of a session) end the running
# show, as they end any program that does not ask for them: the sound library
# must not swallow them.
source "$(dirname "$0")/lib.sh"
work="$E2E_WORK"
cd "$FOUNTAIN_BUILD_DIR"
[ -d Data/Music ] || fail "no generated Data/ in $FOUNTAIN_BUILD_DIR"
# With job control on, the show starts with SIGINT at its default, as from a
# terminal, instead of ignored as in a script's background job.
set -m
for signal in INT TERM; do
    "$FOUNTAIN_BIN" >"$work/out" 2>"$work/err" &
    SHOW_PID=$!
    wait_for_window '^morvel - The Fountain$' 60 >/dev/null || fail "no window"
    # Well into the show: the music tracks are open and the frames run.
    sleep 10
    kill -0 "$SHOW_PID" 2>/dev/null || fail "the show ended by itself"
    kill -s "$signal" "$SHOW_PID"
    wait_for_exit "$SHOW_PID" 30 || fail "SIG$signal did not end the show"
    expected=$((128 + $(kill -l "$signal")))
    [ "$EXIT_CODE" -eq "$expected" ] || fail "SIG$signal: exit status $EXIT_CODE, not $expected"
    echo "SIG$signal ended the show (status $EXIT_CODE)"
done
echo "PASS"
