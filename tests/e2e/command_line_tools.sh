#!/usr/bin/env bash
# Every program answers --help on stdout and --version with the project's
# version and the commit it was built from, each with exit code 0 and without
# a display (so before any window is opened); a bad argument is refused on stderr with exit code 2.
# The help fits 79 columns, gives the exit status and lays its options out
# so that the manual page made from it keeps them apart.
source "$(dirname "$0")/lib.sh"
: "${FOUNTAIN_DATAGEN_BIN:?}" "${FOUNTAIN_CAPTURE_BIN:?}" "${FOUNTAIN_BENCH_BIN:?}" "${FOUNTAIN_PREVIEW_BIN:?}"
work="$E2E_WORK"
version="$(sed -n 's/^project(TheFountain VERSION \([0-9.]*\) .*/\1/p' "$FOUNTAIN_SOURCE_DIR/CMakeLists.txt")"
[ -n "$version" ] || fail "no project version in CMakeLists.txt"
commit="$(git -C "$FOUNTAIN_SOURCE_DIR" rev-parse --short=12 HEAD 2>/dev/null || echo unknown)"

# name|binary|a bad argument
while IFS='|' read -r name binary bad; do
    for option in --help --version; do
        RECORD_DIR="$work" run_program "$name" "$work/out" "$work/err" env -C "$work" -u DISPLAY "$binary" "$option"
        status=$RUN_CODE
        [ "$status" -eq 0 ] || fail "$name $option: exit code $status"
        [ ! -s "$work/err" ] || fail "$name $option wrote on stderr: $(cat "$work/err")"
        if [ "$option" = --help ]; then
            grep -q "^Usage: $name " "$work/out" || fail "$name --help: no usage line"
            grep -q -- "--version" "$work/out" || fail "$name --help does not list --version"
            grep -q "^Exit status: " "$work/out" || fail "$name --help gives no exit status"
            wide="$(awk 'length > 79' "$work/out")"
            [ -z "$wide" ] || fail "$name --help has lines over 79 columns: $wide"
            # The manual pages are made from --help: an option is parted from
            # what it does by two spaces or a line end.
            run_on="$(grep -E '^ +-' "$work/out" | grep -vE '^ +-[^ ]+( [^ ]+)?(  |$)' || true)"
            [ -z "$run_on" ] || fail "$name --help runs an option into its text: $run_on"
        else
            first="$(head -n1 "$work/out")"
            [ "$first" = "$name (The Fountain) $version" ] || fail "$name --version says '$first'"
            second="$(sed -n 2p "$work/out")"
            [[ "$second" =~ ^commit\ ${commit}(-modified)?$ ]] ||
                fail "$name --version says '$second', not commit $commit"
        fi
    done
    if [ -n "$bad" ]; then
        # shellcheck disable=SC2086
        RECORD_DIR="$work" run_program "$name" "$work/out" "$work/err" env -C "$work" "$binary" $bad
        status=$RUN_CODE
        [ "$status" -eq 2 ] || fail "$name $bad: exit code $status, not 2"
        [ ! -s "$work/out" ] || fail "$name $bad wrote on stdout"
        grep -q -- "--help" "$work/err" || fail "$name $bad does not point to --help"
    fi
    echo "$name: --help, --version${bad:+ and '$bad'} as they should be"
done <<EOF_TABLE
fountain|$FOUNTAIN_BIN|--bogus
fountain-datagen|$FOUNTAIN_DATAGEN_BIN|--threads 0
fountain-capture|$FOUNTAIN_CAPTURE_BIN|--fps 0
fountain-bench|$FOUNTAIN_BENCH_BIN|--frames 0
fountain-preview|$FOUNTAIN_PREVIEW_BIN|--size 1x1
EOF_TABLE
echo "PASS"
