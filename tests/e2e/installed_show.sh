#!/usr/bin/env bash
# The installation, staged with DESTDIR: the programs, the data, the desktop
# entry, its icon and the manual pages land where they should; the installed
# preview finds the installed models' textures; and the installed show,
# started from an unrelated folder, finds its data, draws and ends with 0 on
# Esc.
source "$(dirname "$0")/lib.sh"
work="$E2E_WORK"
prefix="$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$FOUNTAIN_BUILD_DIR/CMakeCache.txt")"
[ -n "$prefix" ] || fail "no install prefix in the build's cache"
run_program "cmake --install" "$work/install.log" "$work/install.err" \
    env DESTDIR="$work/stage" cmake --install "$FOUNTAIN_BUILD_DIR"
[ "$RUN_CODE" -eq 0 ] || fail "cmake --install failed"
root="$work/stage$prefix"

for file in bin/fountain bin/fountain-datagen bin/fountain-capture bin/fountain-bench bin/fountain-preview \
    share/man/man1/fountain-preview.1.gz \
    share/applications/fountain.desktop share/icons/hicolor/256x256/apps/fountain.png \
    share/man/man1/fountain.1.gz share/man/man1/fountain-datagen.1.gz \
    share/man/man1/fountain-capture.1.gz share/man/man1/fountain-bench.1.gz; do
    [ -s "$root/$file" ] || fail "the installation lacks $file"
done
for program in fountain fountain-datagen fountain-capture fountain-bench fountain-preview; do
    [ -x "$root/bin/$program" ] || fail "$program is not executable"
    zcat "$root/share/man/man1/$program.1.gz" | grep -q "^$program \\\\- " ||
        fail "the manual page of $program has no NAME line"
done
diff -r --exclude=.generated "$FOUNTAIN_BUILD_DIR/Data" "$root/share/fountain/Data" >/dev/null ||
    fail "the installed Data/ differs from the generated one"
[ "$(identify -format '%wx%h %m' "$root/share/icons/hicolor/256x256/apps/fountain.png")" = "256x256 PNG" ] ||
    fail "the icon is not a 256x256 PNG"
grep -qx "Exec=fountain" "$root/share/applications/fountain.desktop" || fail "the desktop entry does not start the show"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$root/share/applications/fountain.desktop" || fail "the desktop entry is not valid"
fi
echo "installed under $root: programs, data, desktop entry, icon, manual pages"

# The installed preview on the installed models, from an unrelated folder:
# it finds their textures in the installed data.
mkdir -p "$work/unrelated"
for model in palme gardendoor rock+gras; do
    (cd "$work/unrelated" && "$root/bin/fountain-preview" "$root/share/fountain/Data/Models/$model.3DS" \
        --size 300x100 -o "$model.png") >"$work/preview.out" 2>"$work/preview.err" ||
        fail "the installed preview of $model.3DS failed: $(cat "$work/preview.err")"
    grep -q "texture .*: found $root/share/fountain/Data/Textures/" "$work/preview.out" ||
        fail "the installed preview found no texture of $model.3DS: $(cat "$work/preview.out")"
    if grep -q "not found" "$work/preview.out"; then
        fail "the installed preview misses textures of $model.3DS: $(grep "not found" "$work/preview.out")"
    fi
done
echo "the installed preview finds the installed models' textures"

FOUNTAIN_BIN="$root/bin/fountain"
launch_show "$work/unrelated" "$work/out" "$work/err"
expect_show_draws_then_escape "the installed show"
if grep -qE '^(Error|Warning|Erroneous call to filename): |no Data/ folder' "$work/err"; then
    fail "the installed show missed data: $(head -n3 "$work/err")"
fi
echo "PASS"
