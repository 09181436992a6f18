#!/usr/bin/env bash
# Installs what is missing, builds, generates Data/ and runs every test,
# headless: a private Xvfb when there is no display, SDL's dummy audio.
# Extra arguments go to ctest (for example -L unit, or -LE fullshow).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_packages
build_show
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
trap stop_private_display EXIT
start_private_display
cd "$FOUNTAIN_BUILD"
ctest --output-on-failure -j "$(nproc)" "$@"
