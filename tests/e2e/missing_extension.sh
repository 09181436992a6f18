#!/usr/bin/env bash
# Without the stencil-wrap extension the show ends at once with code 0,
# before it loads anything (in an empty folder a load would be reported).
source "$(dirname "$0")/lib.sh"
work="$E2E_WORK"
cd "$work"

MESA_EXTENSION_OVERRIDE=-GL_EXT_stencil_wrap "$FOUNTAIN_BIN" >"$work/out" 2>"$work/err" &
pid=$!
SHOW_PID=$pid
record_program "the show" "$pid" "$work/out" "$work/err" env MESA_EXTENSION_OVERRIDE=-GL_EXT_stencil_wrap "$FOUNTAIN_BIN"
wait_for_exit "$pid" 30 || fail "the show kept running without GL_EXT_stencil_wrap"
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE"
[ ! -s "$work/err" ] || { cat "$work/err"; fail "something was loaded or reported"; }
# Mesa itself notes the override on standard output; nothing else may appear.
grep -v "^Warning: extension 'GL_EXT_stencil_wrap' cannot be disabled" "$work/out" >"$work/ours" || true
[ ! -s "$work/ours" ] || { cat "$work/ours"; fail "something was printed"; }

# The same binary with the extension present does start and keep running.
"$FOUNTAIN_BIN" >"$work/out2" 2>"$work/err2" &
pid=$!
SHOW_PID=$pid
record_program "the show" "$pid" "$work/out2" "$work/err2" "$FOUNTAIN_BIN"
sleep 3
kill -0 "$pid" 2>/dev/null || fail "with the extension the show did not start"
signal_program TERM "$pid"
wait_for_exit "$pid" 20 || true
echo "PASS: missing extension -> exit 0, nothing loaded"
