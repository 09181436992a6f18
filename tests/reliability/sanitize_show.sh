#!/usr/bin/env bash
# The show built with AddressSanitizer and UndefinedBehaviorSanitizer, in a
# build directory of its own (FOUNTAIN_BUILD_DIR/asan), on the Data/ tree of
# the main build:
#  1. the whole script on the fixed-step clock, from start-up to the end at
#     280 s, drawn around every scene change: exit code 0 and no report;
#  2. the damaged-data tests (every model cut short and with flipped bytes,
#     short and empty height maps) in-process;
#  3. the show once more on a copy of the data with every model's bytes
#     flipped, the height map short, images and a music file damaged.
# Leaks of what lives until exit are suppressed by name in
# leak_suppressions.txt, each with its reason.
# FOUNTAIN_SANITIZE_DRAW_SECONDS (default 3) sets how long is drawn around
# each moment of the first run.
source "$(dirname "$0")/../e2e/lib.sh"
here="$(cd "$(dirname "$0")" && pwd)"
work="$E2E_WORK"
source_dir="${FOUNTAIN_SOURCE_DIR:?the source directory}"
asan_dir="$FOUNTAIN_BUILD_DIR/asan"
draw="${FOUNTAIN_SANITIZE_DRAW_SECONDS:-3}"
[ -d "$FOUNTAIN_BUILD_DIR/Data/Models" ] || fail "no generated Data/ in $FOUNTAIN_BUILD_DIR"

echo "building the sanitizer build in $asan_dir"
cmake -S "$source_dir" -B "$asan_dir" -DFOUNTAIN_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    >"$work/configure.log" 2>&1 || { tail -30 "$work/configure.log"; fail "configure"; }
# Only these two: the generator is not built here, the main build's data serves.
cmake --build "$asan_dir" -j "$(nproc)" --target show_run damaged_data_tests \
    >"$work/build.log" 2>&1 || { tail -30 "$work/build.log"; fail "build"; }
# grep -q reads from a here-string: in a pipe it may quit before ldd has
# written everything, and pipefail would take the broken pipe for a failure.
grep -q libasan <<<"$(ldd "$asan_dir/tests/show_run")" || fail "show_run is not built with AddressSanitizer"

export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$here/leak_suppressions.txt:print_suppressions=0"

# Fails on any sanitizer report in the given stderr file.
expect_no_report() {
    if grep -qE "ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|SUMMARY: " "$1"; then
        grep -E -A40 "ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:" "$1" | head -80
        fail "$2: sanitizer report"
    fi
}

# Runs show_run in the directory given, to the end of the script.
run_show() {
    local dir="$1" name="$2" code=0
    shift 2
    (cd "$dir" && exec "$asan_dir/tests/show_run" "$@") >"$work/$name.out" 2>"$work/$name.err" &
    SHOW_PID=$!
    RECORD_DIR="$dir" record_program "show_run" "$SHOW_PID" "$work/$name.out" "$work/$name.err" \
        "$asan_dir/tests/show_run" "$@"
    wait_for_exit "$SHOW_PID" 1100 || fail "$name: show_run did not end"
    code=$EXIT_CODE
    expect_no_report "$work/$name.err" "$name"
    grep -v '^show_run: [0-9]* frames' "$work/$name.err" | tail -5
    [ "$code" -eq 0 ] || { tail -20 "$work/$name.err"; fail "$name: exit code $code"; }
    local at
    at="$(sed -n 's/^show_run: exit at show time \([0-9.]*\) s$/\1/p' "$work/$name.err")"
    [ -n "$at" ] && awk -v t="$at" 'BEGIN { exit !(t >= 280) }' ||
        fail "$name: the program ended at show time '$at', not at the end of the script"
    grep -q "FMOD error" "$work/$name.out" && fail "$name: sound error"
    echo "$name: ended by the script at show time $at s, exit 0, no sanitizer report"
}

# 1. The whole show on the generated data.
run_show "$FOUNTAIN_BUILD_DIR" generated --draw "$draw"
grep -qE '^(Error|Warning|Erroneous call to filename): ' "$work/generated.err" &&
    fail "the generated data gave notices"
drawn="$(grep -c '^show_run: [0-9]* frames' "$work/generated.err" || true)"
echo "generated data: $((drawn * 60)) or more frames drawn"

# 2. The damaged-data tests.
FOUNTAIN_DATA_PARENT="$FOUNTAIN_BUILD_DIR" "$asan_dir/tests/damaged_data_tests" \
    >"$work/damaged_tests.out" 2>"$work/damaged_tests.err" ||
    { tail -40 "$work/damaged_tests.out"; fail "damaged_data_tests"; }
expect_no_report "$work/damaged_tests.err" "damaged_data_tests"
grep -E "^\[  PASSED  \]|flipped models" "$work/damaged_tests.out"

# 3. The show on damaged data: a link farm of the generated tree with damaged
# real files in place of some links.
damaged="$work/damaged"
mkdir -p "$damaged"
cp -rs "$FOUNTAIN_BUILD_DIR/Data" "$damaged/Data"
rm -f "$damaged/Data/.generated"
seed=1
for model in "$damaged"/Data/Models/*.3DS; do
    python3 "$here/damage_file.py" flip "$model" "$seed" 6
    seed=$((seed + 1))
done
python3 "$here/damage_file.py" truncate "$damaged/Data/Models/Terrain.raw" 100000
python3 "$here/damage_file.py" garbage "$damaged/Data/water/caust05.bmp" 7 5000
python3 "$here/damage_file.py" truncate "$damaged/Data/Skybox/grnplsntup.tga" 3000
python3 "$here/damage_file.py" truncate "$damaged/Data/Textures/Smashed Gray Marble.jpg" 2000
python3 "$here/damage_file.py" garbage "$damaged/Data/Particles/foggrey.png" 9 300
python3 "$here/damage_file.py" truncate "$damaged/Data/Music/Brennock - Opening Theme.mp3" 30000
run_show "$damaged" damaged --draw 0.5
echo "notices on the damaged data:"
grep -E '^(Error|Warning|Erroneous call to filename): ' "$work/damaged.err" | sed 's/^/  /' || true
echo "PASS: the show runs clean under AddressSanitizer and UndefinedBehaviorSanitizer"
