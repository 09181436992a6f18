#!/usr/bin/env bash
# Where the show looks for Data/: started from a folder without one, it finds
# the tree beside the program and plays; a Data/ in the working directory is
# used even when it lacks every file (the loaders' notices come up as ever);
# with none anywhere, one line on stderr says where it looked and how to make
# it, and the show ends with 1 before it opens a window or a notice.
source "$(dirname "$0")/lib.sh"
work="$E2E_WORK"
[ -d "$FOUNTAIN_BUILD_DIR/Data/Models" ] || fail "no generated Data/ in $FOUNTAIN_BUILD_DIR"
[ "$(dirname "$FOUNTAIN_BIN")" = "$FOUNTAIN_BUILD_DIR" ] || fail "the show is not beside the build's Data/"

# Beside the program.
mkdir -p "$work/elsewhere"
launch_show "$work/elsewhere" "$work/out" "$work/err"
expect_show_draws_then_escape "from a folder without Data/"
grep -q "no Data/ folder" "$work/err" && fail "it said it found no Data/"

# An empty Data/ of the working directory, not the one beside the program.
mkdir -p "$work/empty/Data"
launch_show "$work/empty" "$work/out" "$work/err"
dismiss_notice "Erroneous call to filename" 60 || fail "no notice for the missing models"
grep -q "^Erroneous call to filename: Unable to find the file: Data/Models/spring2.3DS!" "$work/err" ||
    fail "the first notice is not about Data/Models/spring2.3DS: $(head -n3 "$work/err")"
signal_program KILL "$SHOW_PID"
wait_for_exit "$SHOW_PID" 10 || true
SHOW_PID=""
echo "an empty Data/ here: the loaders' notices"

# Nowhere: a copy of the program in a folder of its own.
: "${FOUNTAIN_INSTALLED_DATA:?the installed data folder}"
if [ -d "$FOUNTAIN_INSTALLED_DATA/Data" ]; then
    echo "PASS (the case without data is left out: $FOUNTAIN_INSTALLED_DATA/Data is installed here)"
    exit 0
fi
mkdir -p "$work/alone/bin" "$work/alone/run"
cp "$FOUNTAIN_BIN" "$work/alone/bin/fountain"
# Without a display as well: had it gone on to open a window, GLUT would
# have said that it cannot.
RECORD_DIR="$work/alone/run" run_program "the show" "$work/out" "$work/err" \
    env -C "$work/alone/run" -u DISPLAY timeout 60 "$work/alone/bin/fountain"
status=$RUN_CODE
[ "$status" -eq 1 ] || fail "without data: exit code $status, not 1"
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "without data: stderr is not one line: $(cat "$work/err")"
[ ! -s "$work/out" ] || fail "without data: something on stdout: $(cat "$work/out")"
for said in "no Data/ folder in $work/alone/run, $work/alone/bin, " "fountain-datagen Data"; do
    grep -qF "$said" "$work/err" || fail "without data: stderr does not say '$said': $(cat "$work/err")"
done
echo "without data: $(cat "$work/err")"
echo "PASS"
