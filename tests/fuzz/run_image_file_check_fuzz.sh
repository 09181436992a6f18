#!/usr/bin/env bash
# Builds the image-file check's fuzz target with clang in a build directory
# of its own and fuzzes it for a bounded time (seconds, default 60), seeded
# with every image of the generated Data/ tree and the crafted files. Fails
# on any crash, sanitizer report, broken invariant or input that hangs.
set -euo pipefail
seconds="${1:-60}"
source_dir="${FOUNTAIN_SOURCE_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"
main_build="${FOUNTAIN_BUILD_DIR:-$source_dir/build}"
build_dir="$main_build/fuzz-images"
[ -d "$main_build/Data/Textures" ] || { echo "no generated Data/ in $main_build" >&2; exit 1; }

cmake -S "$source_dir/tests/fuzz" -B "$build_dir" -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build_dir" -j 2 --target image_file_check_fuzz image_file_check_seeds >/dev/null

rm -rf "$build_dir/seeds"
mkdir -p "$build_dir/seeds" "$build_dir/corpus"
"$build_dir/image_file_check_seeds" "$build_dir/seeds"
find "$main_build/Data" -type f \( -name '*.tga' -o -name '*.png' -o -name '*.jpg' -o -name '*.bmp' \) \
    -exec cp {} "$build_dir/seeds/" \;
# The sky-box TGAs are 768 KB: max_len keeps them whole.
"$build_dir/image_file_check_fuzz" -max_total_time="$seconds" -timeout=10 -max_len=1048576 \
    -rss_limit_mb=2048 -malloc_limit_mb=64 -print_final_stats=1 \
    -artifact_prefix="$build_dir/" \
    "$build_dir/corpus" "$build_dir/seeds"
