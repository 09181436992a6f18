#!/usr/bin/env bash
# Esc pressed as soon as the window exists, while the show is still loading,
# ends it with exit code 0.
source "$(dirname "$0")/lib.sh"
work="$E2E_WORK"
cd "$FOUNTAIN_BUILD_DIR"
launch_show "$FOUNTAIN_BUILD_DIR" "$work/out" "$work/err"
pid=$SHOW_PID
window="$(wait_for_window '^morvel - The Fountain$' 60)" || fail "no window; the show wrote: $(cat "$work/err")"
xdotool key --window "$window" Escape 2>/dev/null || true
wait_for_exit "$pid" 60 || fail "Esc during start-up did not end the show"
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE"
echo "PASS: Esc during start-up -> 0"
