#!/bin/bash
# Fails when a tracked C++ file differs from what clang-format makes of it
# with the committed .clang-format, and names each such file. Run from the
# test suite; takes the source folder as its argument.
set -u
source_dir=${1:?usage: check_format.sh SOURCE_DIR}
cd "$source_dir" || exit 1

if ! command -v clang-format >/dev/null; then
    echo "check_format: clang-format is not installed (Debian package clang-format)" >&2
    exit 1
fi
if [ ! -f .clang-format ]; then
    echo "check_format: no .clang-format in $source_dir" >&2
    exit 1
fi

# The tracked files; outside a clone, every C++ file of the source folders.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
else
    mapfile -t files < <(find . -path ./build -prune -o -path './build*' -prune -o \
        \( -name '*.cpp' -o -name '*.h' \) -print | sed 's#^\./##' | sort)
fi
if [ "${#files[@]}" -eq 0 ]; then
    echo "check_format: no C++ files found under $source_dir" >&2
    exit 1
fi

present=()
for file in "${files[@]}"; do
    [ -f "$file" ] && present+=("$file")  # a deleted file may still be in the index
done

# One run for all files: each place that would change is one diagnostic
# starting with the file's name.
report=$(clang-format --style=file --dry-run --Werror "${present[@]}" 2>&1)
status=$?
if [ "$status" -ne 0 ]; then
    differing=$(printf '%s\n' "$report" | grep -E '^[^ :]+:[0-9]+:[0-9]+: ' | cut -d: -f1 | sort -u)
    if [ -z "$differing" ]; then
        echo "check_format: clang-format failed (exit $status):" >&2
        printf '%s\n' "$report" >&2
        exit 1
    fi
    echo "These files differ from .clang-format (clang-format -i FILE mends each):" >&2
    printf '  %s\n' $differing >&2
    exit 1
fi
echo "check_format: ${#present[@]} files match .clang-format"
