#!/usr/bin/env bash
# The Data/ generator writes the same bytes on every run, whatever the number
# of threads and so the order in which jobs finish, and the same as the build's
# own Data/; it prints one progress line per asset and its total time.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/program_report.bash"
generator="$FOUNTAIN_BUILD_DIR/tools/fountain-datagen"
work="$(mktemp -d)"
finish() {
    local code=$?
    if [ "$code" -eq 0 ]; then
        rm -rf "$work"
    else
        report_failure
        echo "--- the script's files are kept in $work" >&2
    fi
    exit "$code"
}
trap finish EXIT

for run in one:1 four:4; do
    name="${run%:*}" threads="${run#*:}"
    run_program "fountain-datagen" "$work/$name.log" "$work/$name.err" \
        "$generator" "$work/$name" --threads "$threads"
    [ "$RUN_CODE" -eq 0 ] || fail "the generator with $threads threads: exit code $RUN_CODE"
done

assets="$("$generator" --list | wc -l)"
[ "$assets" -ge 57 ] || fail "only $assets assets registered"
for log in one four; do
    lines="$(grep -cE '^\[ *[0-9]+/[0-9]+\] .* [0-9]+\.[0-9]+ s$' "$work/$log.log" || true)"
    [ "$lines" -eq "$assets" ] || fail "$log: $lines progress lines for $assets assets"
    grep -qE '^Data generated in [0-9]+\.[0-9]+ s$' "$work/$log.log" || fail "$log: no total time"
done

diff -r "$work/one" "$work/four" || fail "runs with 1 and 4 threads differ"
files=0
while IFS= read -r -d '' file; do
    relative="${file#"$work/one/"}"
    cmp -s "$file" "$FOUNTAIN_BUILD_DIR/Data/$relative" || fail "$relative differs from the build's Data/"
    files=$((files + 1))
done < <(find "$work/one" -type f -print0)
[ "$files" -ge "$assets" ] || fail "only $files files written"
echo "$files files identical over three runs"
