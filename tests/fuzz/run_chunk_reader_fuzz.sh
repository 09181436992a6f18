#!/usr/bin/env bash
# Builds the 3DS reader's fuzz target with clang in a build directory of its
# own and fuzzes it for a bounded time (seconds, default 60). Fails on any
# crash, sanitizer report, broken invariant or input that hangs.
set -euo pipefail
seconds="${1:-60}"
source_dir="${FOUNTAIN_SOURCE_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"
build_dir="${FOUNTAIN_BUILD_DIR:-$source_dir/build}/fuzz"

cmake -S "$source_dir/tests/fuzz" -B "$build_dir" -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build_dir" -j 2 >/dev/null

mkdir -p "$build_dir/seeds" "$build_dir/corpus"
"$build_dir/chunk_reader_seeds" "$build_dir/seeds"
# close_fd_mask=2 silences the notices echoed to stderr; libFuzzer and the
# sanitizers keep reporting on a copy of it.
"$build_dir/chunk_reader_fuzz" -max_total_time="$seconds" -timeout=10 -max_len=16384 \
    -rss_limit_mb=2048 -malloc_limit_mb=64 -close_fd_mask=2 -print_final_stats=1 \
    -artifact_prefix="$build_dir/" \
    "$build_dir/corpus" "$build_dir/seeds"
