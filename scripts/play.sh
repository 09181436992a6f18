#!/usr/bin/env bash
# Installs what is missing, builds the show, its tools and what the
# installation takes, generates Data/ (nothing of the tests), then plays the
# show. Run again, it starts at once: only what changed is built. Arguments go
# to the show (for example --window).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_packages
build_show fountain_installed_files
cd "$FOUNTAIN_BUILD"
exec ./fountain "$@"
