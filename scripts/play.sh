#!/usr/bin/env bash
# Installs what is missing, builds the show and generates Data/ (nothing of
# the tests), then plays the show. Run again, it starts at once: only what
# changed is built.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_packages
build_show fountain
cd "$FOUNTAIN_BUILD"
exec ./fountain
