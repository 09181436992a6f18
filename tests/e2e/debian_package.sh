#!/usr/bin/env bash
# The Debian package made by cpack: the programs, the data, the desktop entry,
# the icon and the manual pages under /usr and nothing else; dependencies on
# the runtime libraries the programs link, never on development packages;
# the licence as the machine-readable copyright file and a changelog; the
# maintainer the build was configured with; and lintian finds no error and no
# warning.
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
    /usr/share/fountain/Data/Models/Terrain.raw "/usr/share/fountain/Data/Music/Quenmar - Depths.mp3" \
    /usr/share/doc/fountain/copyright /usr/share/doc/fountain/changelog.gz; do
    grep -qxF "$file" "$work/files" || fail "the package lacks $file"
done
generated="$(cd "$FOUNTAIN_BUILD_DIR/Data" && find . -type f ! -name .generated | wc -l)"
packed="$(grep -c '^/usr/share/fountain/Data/.*[^/]$' "$work/files")"
[ "$packed" -eq "$generated" ] || fail "the package holds $packed data files, the build made $generated"
outside="$(grep -vE '^/usr/(bin|share/(applications|icons|man|fountain|doc/fountain))(/|$)|^/usr/share/(doc/?)?$|^/usr/?$|^/$' "$work/files" || true)"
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

# The licence, word for word, in the copyright file's stand-alone Expat
# paragraph (the second "License: Expat"; the first names it for the files).
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/fountain/copyright >"$work/copyright"
grep -qx "Copyright: $(sed -n 's/^Copyright (c) //p' "$FOUNTAIN_SOURCE_DIR/LICENSE")" "$work/copyright" ||
    fail "the copyright file does not give the LICENSE's holders: $(cat "$work/copyright")"
awk 'seen == 2 {print} /^License: Expat$/ {seen++}' "$work/copyright" | sed 's/^ //; s/^\.$//' >"$work/licence"
tail -n +5 "$FOUNTAIN_SOURCE_DIR/LICENSE" | diff - "$work/licence" >/dev/null ||
    fail "the copyright file's licence text differs from LICENSE"
maintainer="$(sed -n 's/^FOUNTAIN_PACKAGE_MAINTAINER:STRING=//p' "$FOUNTAIN_BUILD_DIR/CMakeCache.txt")"
[ "$(dpkg-deb -f "$deb" Maintainer)" = "$maintainer" ] ||
    fail "Maintainer is '$(dpkg-deb -f "$deb" Maintainer)', not the configured '$maintainer'"
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/fountain/changelog.gz | gunzip |
    grep -qF -- " -- $maintainer  " || fail "the changelog is not signed by '$maintainer'"

if command -v lintian >/dev/null; then
    run_program lintian "$work/lintian" "$work/lintian.err" lintian --info --display-info "$deb"
    cat "$work/lintian" "$work/lintian.err"
    if grep -qE '^[EW]: ' "$work/lintian"; then fail "lintian has errors or warnings"; fi
    # The programs are built hardened and installed without compiler notes.
    if grep -qE '^I: .*(hardening-|binary-has-unneeded-section)' "$work/lintian"; then
        fail "lintian finds the programs not hardened or with unneeded sections"
    fi
    echo "lintian: no error, no warning; the programs hardened"
fi
echo "PASS"
