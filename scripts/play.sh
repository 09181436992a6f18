#!/usr/bin/env bash
# Installs what is missing, builds, generates Data/ and plays the show.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_packages
build_show
cd "$FOUNTAIN_BUILD"
exec ./fountain
