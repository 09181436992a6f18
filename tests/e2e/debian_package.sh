#!/usr/bin/env bash
# The Debian package made by cpack: the programs, the data, the desktop entry,
# the icon and the manual pages under /usr and nothing else; dependencies on
# the runtime libraries the programs link, never on development packages; and
# lintian finds nothing but what the project has not settled yet.
source "$(dirname "$0")/lib.sh"
work="$E2E_WORK"
command -v dpkg-deb >/dev/null || fail "no dpkg-deb"
RECORD_DIR="$FOUNTAIN_BUILD_DIR" run_program cpack "$work/cpack.log" "$work/cpack.err" \
    env -C "$FOUNTAIN_BUILD_DIR" cpack -G DEB -B "$work/package"
[ "$RUN_CODE" -eq 0 ] || fail "cpack failed"
deb="$(find "$work/package" -maxdepth 1 -name 'fountain_*.deb' | head -n1)"
[ -n "$deb" ] || fail "cpack made no fountain_*.deb"
echo "package: $(basename "$deb")"

# Names may hold spaces: everything after the five columns before the name.
dpkg-deb -c "$deb" | sed -E 's/^([^ ]+ +){5}\.//' >"$work/files"
for file in /usr/bin/fountain /usr/bin/fountain-datagen /usr/bin/fountain-capture /usr/bin/fountain-bench \
    /usr/bin/fountain-preview /usr/share/man/man1/fountain-preview.1.gz \
    /usr/share/applications/fountain.desktop /usr/share/icons/hicolor/256x256/apps/fountain.png \
    /usr/share/man/man1/fountain.1.gz /usr/share/man/man1/fountain-datagen.1.gz \
    /usr/share/man/man1/fountain-capture.1.gz /usr/share/man/man1/fountain-bench.1.gz \
    /usr/share/fountain/Data/Models/Terrain.raw "/usr/share/fountain/Data/Music/Quenmar - Depths.mp3"; do
    grep -qxF "$file" "$work/files" || fail "the package lacks $file"
done
generated="$(cd "$FOUNTAIN_BUILD_DIR/Data" && find . -type f ! -name .generated | wc -l)"
packed="$(grep -c '^/usr/share/fountain/Data/.*[^/]$' "$work/files")"
[ "$packed" -eq "$generated" ] || fail "the package holds $packed data files, the build made $generated"
outside="$(grep -vE '^/usr/(bin|share/(applications|icons|man|fountain))(/|$)|^/usr/share/?$|^/usr/?$|^/$' "$work/files" || true)"
[ -z "$outside" ] || fail "the package holds more: $outside"

depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
# The package names alone, alternatives and versions taken apart.
names="$(tr ',|' '\n\n' <<<"$depends" | sed -E 's/^ +//; s/[ (].*//' | sed '/^$/d')"
for library in libc6 libstdc++6 libglut3.12 libglu1-mesa libdevil1c2 libsdl2-2.0-0 libmpg123-0 \
    libfluidsynth3 libmp3lame0 libx11-6; do
    grep -qxF "$library" <<<"$names" || fail "Depends lacks $library"
done
if grep -q -- '-dev$' <<<"$names"; then fail "Depends names a development package"; fi

if command -v lintian >/dev/null; then
    # Still open: the licence (copyright file), a changelog and a real
    # maintainer address.
    run_program lintian "$work/lintian" "$work/lintian.err" \
        lintian --suppress-tags no-copyright-file,no-changelog,bogus-mail-host "$deb"
    cat "$work/lintian" "$work/lintian.err"
    if grep -qE '^[EW]: ' "$work/lintian"; then fail "lintian has errors or warnings"; fi
    echo "lintian: nothing beyond the open points"
fi
echo "PASS"
