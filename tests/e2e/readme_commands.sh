#!/usr/bin/env bash
# The README's commands in the order a newcomer meets them, on this build as
# the README's first command leaves it: play the show a few seconds, capture
# the stills, preview a model, the benchmark's quick run, install to a folder
# of one's own and play the installed show. Each command is taken as the
# README gives it, run from a folder of its own with the clone's build/ in
# it, and must leave what it makes there and change no tracked file. The
# README's first command must build every program these commands use.
source "$(dirname "$0")/lib.sh"
: "${FOUNTAIN_SOURCE_DIR:?}"
work="$E2E_WORK"
readme="$FOUNTAIN_SOURCE_DIR/README.md"
mine="$work/mine"
mkdir -p "$mine"
ln -s "$FOUNTAIN_BUILD_DIR" "$mine/build"
tracked_before="$(git -C "$FOUNTAIN_SOURCE_DIR" diff --stat 2>/dev/null || true)"

# The target the README's first command builds, and what it takes in.
target="$(sed -n 's/^build_show \([^ ]*\)$/\1/p' "$FOUNTAIN_SOURCE_DIR/scripts/play.sh")"
[ -n "$target" ] || fail "scripts/play.sh builds no single target"
grep -qxF "    bash scripts/play.sh" "$readme" || fail "the README does not give 'bash scripts/play.sh'"
makefile="$FOUNTAIN_BUILD_DIR/CMakeFiles/Makefile2"
if [ -f "$makefile" ]; then
    for wanted in fountain fountain-datagen fountain-capture fountain-preview fountain-bench \
        fountain_data fountain_manual_pages fountain_icon fountain_changelog; do
        grep -qE "/$target\\.dir/all: (.*/)?CMakeFiles/$wanted\\.dir/all$" "$makefile" ||
            fail "scripts/play.sh ($target) does not build $wanted"
    done
    echo "scripts/play.sh builds every program and what the installation takes"
else
    echo "not a Makefile build: what scripts/play.sh builds is not checked"
fi

# Runs one of the README's commands, as written there, in $mine.
readme_command() {
    local command="$1"
    grep -qxF "    $command" "$readme" || fail "the README does not give: $command"
    echo "\$ $command"
    (cd "$mine" && eval "$command") >"$work/out" 2>"$work/err" ||
        fail "'$command' failed: $(tail -n5 "$work/err")"
}

# Playing, as the first command ends: the program in build/.
FOUNTAIN_BIN="$mine/build/fountain"
launch_show "$mine" "$work/out" "$work/err"
expect_show_draws_then_escape "build/fountain"

readme_command "build/tools/capture/fountain-capture --still 70,125,262 --size 960x540 -o show-%t.png"
for t in 70 125 262; do
    [ "$(identify -format '%wx%h' "$mine/show-$t.png")" = 960x540 ] || fail "no 960x540 show-$t.png"
done

readme_command "build/tools/preview/fountain-preview build/Data/Models/palme.3DS -o palme.png"
[ "$(identify -format '%wx%h' "$mine/palme.png")" = 1200x400 ] || fail "no 1200x400 palme.png"
grep -q ": found " "$work/out" || fail "the preview found no texture: $(cat "$work/out")"
if grep -q "not found" "$work/out"; then fail "the preview misses textures: $(cat "$work/out")"; fi

readme_command "build/bench/fountain-bench --frames 2 --sizes 640x480"
python3 -c 'import json, sys; json.load(open(sys.argv[1]))["sizes"][0]["scenes"][3]' "$mine/bench.json" ||
    fail "the benchmark's bench.json is not a report of every scene"

readme_command 'cmake --install build --prefix "$PWD/fountain-installed"'
for program in fountain fountain-datagen fountain-capture fountain-preview fountain-bench; do
    [ -x "$mine/fountain-installed/bin/$program" ] || fail "the installation lacks $program"
done
grep -qxF "    fountain-installed/bin/fountain" "$readme" || fail "the README does not play the installed show"
FOUNTAIN_BIN="$mine/fountain-installed/bin/fountain"
launch_show "$mine" "$work/out" "$work/err"
expect_show_draws_then_escape "fountain-installed/bin/fountain"

[ "$(git -C "$FOUNTAIN_SOURCE_DIR" diff --stat 2>/dev/null || true)" = "$tracked_before" ] ||
    fail "the README's commands changed tracked files"
echo "made in the working folder: $(cd "$mine" && ls | grep -v '^build$' | tr '\n' ' ')"
echo "PASS"
