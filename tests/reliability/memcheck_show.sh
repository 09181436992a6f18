#!/usr/bin/env bash
# The show under valgrind's memcheck: show_run from start-up to the end of the
# script on the generated data at 20 frames per second of show time, drawing
# a short stretch around every scene change (FOUNTAIN_MEMCHECK_DRAW_SECONDS,
# default 0.25 s before and after). Timed-only frames cost as much under
# valgrind as the drawn ones here (the jets), hence the long step.
# No invalid read or write and no use of an uninitialised value may be
# reported; valgrind.supp holds the library noise, each entry with its reason.
# Leaks are the sanitizer run's business. To find where an uninitialised
# value came from, run the same command with --track-origins=yes.
source "$(dirname "$0")/../e2e/lib.sh"
here="$(cd "$(dirname "$0")" && pwd)"
work="$E2E_WORK"
show_run="${FOUNTAIN_SHOW_RUN:?the show_run binary}"
draw="${FOUNTAIN_MEMCHECK_DRAW_SECONDS:-0.25}"
command -v valgrind >/dev/null || fail "valgrind is not installed"
cd "$FOUNTAIN_BUILD_DIR"
[ -d Data/Models ] || fail "no generated Data/ in $FOUNTAIN_BUILD_DIR"

# llvmpipe renders on the calling thread: valgrind runs one thread at a time
# anyway, and the reports then show the frame that drew.
export LP_NUM_THREADS=0
valgrind --tool=memcheck --error-exitcode=99 --leak-check=no \
    --num-callers=40 --child-silent-after-fork=yes --suppressions="$here/valgrind.supp" \
    --log-file="$work/memcheck.log" "$show_run" --step 0.05 --draw "$draw" >"$work/out" 2>"$work/err" &
SHOW_PID=$!
record_program "show_run under valgrind" "$SHOW_PID" "$work/out" "$work/err" valgrind "$show_run" \
    --step 0.05 --draw "$draw"
wait_for_exit "$SHOW_PID" 1100 || fail "show_run under valgrind did not end"
code=$EXIT_CODE
grep -E "ERROR SUMMARY" "$work/memcheck.log"
if [ "$code" -eq 99 ] || ! grep -q "ERROR SUMMARY: 0 errors" "$work/memcheck.log"; then
    grep -v "^==[0-9]*== *$" "$work/memcheck.log" | head -150
    fail "memcheck reported errors"
fi
[ "$code" -eq 0 ] || { tail -20 "$work/err"; fail "exit code $code"; }
grep -q "^show_run: exit at show time 280" "$work/err" ||
    { tail -5 "$work/err"; fail "the program did not end at the end of the script"; }
grep -qE '^(Error|Warning|Erroneous call to filename): ' "$work/err" &&
    fail "the generated data gave notices"
echo "PASS: the whole script under memcheck, no errors"
