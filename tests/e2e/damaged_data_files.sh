#!/usr/bin/env bash
# The real show on a link farm of the generated Data/ tree with one file
# damaged: models cut short or with flipped bytes, the height map short or
# empty, images replaced by garbage or cut short, music files cut short. A
# damaged model is reported and the show goes on; nothing crashes or hangs.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/data_cases.bash"
if [ "${1:-}" = "--case" ]; then
    run_data_case "$2"
    exit 0
fi
[ -d "$FOUNTAIN_BUILD_DIR/Data/Models" ] || fail "no generated Data/ in $FOUNTAIN_BUILD_DIR"
run_data_cases "$0" <<'CASES'
truncate 3000|Models/spring2.3DS|notice:Error:Unable to read the whole file: Data/Models/spring2.3DS!
truncate 1|Models/palme.3DS|notice:Error:Unable to load PRIMARY chuck from file: Data/Models/palme.3DS!
garbage 11 4000|Models/rock.3DS|notice:Error:Unable to load PRIMARY chuck from file: Data/Models/rock.3DS!
flip 3 8|Models/elf.3DS|draws
flip 4 8|Models/lampX5.3DS|draws
flip 5 40|Models/gardendoor.3DS|draws
truncate 100000|Models/Terrain.raw|draws
truncate 0|Models/Terrain.raw|draws
garbage 5 20000|Textures/Smashed Gray Marble.jpg|draws
truncate 1500|Skybox/sky_front.jpg|draws
garbage 6 3000|Skybox/grnplsntft.tga|draws
truncate 700|water/caust00.bmp|draws
garbage 8 200|Particles/foggrey.png|draws
truncate 40000|Music/Brennock - Opening Theme.mp3|draws
truncate 2000|Music/Quenmar - Depths.mp3|draws
truncate 0|Music/Ostravel - Drift.mp3|sound-error
garbage 12 30000|Music/Ostravel - Drift.mp3|sound-error
CASES
echo "PASS"
