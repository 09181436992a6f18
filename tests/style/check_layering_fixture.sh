#!/bin/bash
# The include check of the layers, on a small tree of its own: it passes a
# tree whose folders include only what they use, directly or through what
# those use, and fails one whose lower folder includes a higher one, naming
# the file, the header and the folders.
set -u
source_dir=${1:?usage: check_layering_fixture.sh SOURCE_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/tree/base" "$work/tree/middle" "$work/tree/top/part"
printf '#pragma once\n' > "$work/tree/base/base.h"
printf '#include "base/base.h"\n#include "middle/middle.h"\n' > "$work/tree/middle/middle.cpp"
printf '#pragma once\n#include "base/base.h"\n' > "$work/tree/middle/middle.h"
# top/part uses middle only, and reaches base through it.
printf '#include "base/base.h"\n#include "middle/middle.h"\n#include "part.h"\n' \
    > "$work/tree/top/part/part.cpp"
cat > "$work/layers.txt" <<'LAYERS'
base:
middle:base
top/part:middle
LAYERS

check() {
    cmake -DSOURCE_DIR="$work/tree" -DLAYERS_FILE="$work/layers.txt" \
        -P "$source_dir/cmake/check_layering.cmake" >"$work/out" 2>&1
}

status=0
if ! check; then
    echo "FAIL: a tree that keeps to its layers was refused:"
    cat "$work/out"
    status=1
fi

printf '#include "middle/middle.h"\n' > "$work/tree/base/upward.cpp"
printf '#include "top/part/part.h"\n' >> "$work/tree/middle/middle.h"
if check; then
    echo "FAIL: includes of higher folders passed the check"
    status=1
fi
for expected in "base/upward.cpp includes middle/middle.h, but base/ does not use middle/" \
    "middle/middle.h includes top/part/part.h, but middle/ does not use top/part/"; do
    if ! grep -qF "$expected" "$work/out"; then
        echo "FAIL: the check does not say: $expected"
        cat "$work/out"
        status=1
    fi
done
[ $status = 0 ] && echo "the layering check passes the tree that keeps to its layers and names both upward includes"
exit $status
