#!/usr/bin/env bash
# Every file of the generated Data/ tree missing in turn, one per run of the
# real show on a link farm of the tree: a missing model or height map is
# reported with its notice and the show goes on, a missing music file ends it
# with the sound error and exit code -1 before the first frame, a missing
# image is not reported; whatever is missing, the show that goes on draws.
# The caustic frames, and the six faces of each sky box, go missing together:
# images are not reported one by one, and the show draws without them.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/data_cases.bash"
if [ "${1:-}" = "--case" ]; then
    run_data_case "$2"
    exit 0
fi
data="$FOUNTAIN_BUILD_DIR/Data"
[ -d "$data/Models" ] || fail "no generated Data/ in $FOUNTAIN_BUILD_DIR"

# What the show does without the file.
expect_without() {
    case "$1" in
        Models/Terrain.raw) echo "notice:Error:Can't Find The Height Map!" ;;
        Models/*.3DS) echo "notice:Erroneous call to filename:Unable to find the file: Data/$1!" ;;
        Music/*.mp3) echo "sound-error:File access error" ;;
        *) echo "draws" ;;
    esac
}

mapfile -t files < <(cd "$data" && find . -type f ! -name .generated | sed 's|^\./||' | LC_ALL=C sort)
# Every file the show opens by name must be among them.
for named in Models/Terrain.raw Models/spring2.3DS Models/gardendoor.3DS Models/lamp.3DS \
    Models/lamp_lamp.3DS Models/lampX5.3DS Models/lampX5_lamps.3DS Models/palme.3DS \
    Models/rock.3DS "Models/rock+gras.3DS" Models/elf.3DS Particles/foggrey.png \
    "Textures/Smashed Gray Marble.jpg" Textures/drygrass.jpg water/caust00.bmp water/caust31.bmp \
    Skybox/sky_front.jpg Skybox/grnplsntlf.tga Skybox/bottom.jpg \
    "Music/Brennock - Opening Theme.mp3" "Music/Ostravel - Drift.mp3" "Music/Quenmar - Depths.mp3"; do
    grep -qxF "$named" <<<"$(printf '%s\n' "${files[@]}")" || fail "the generated tree lacks $named"
done
echo "${#files[@]} files in the generated tree"
# The group a file goes missing with, or the file itself.
group_of() {
    case "$1" in
        water/caust*.bmp) echo "caustic frames" ;;
        Skybox/sky_*) echo "sky box sky_" ;;
        Skybox/grnplsnt*) echo "sky box grnplsnt" ;;
        Skybox/*) echo "sky box of plain names" ;;
        *) echo "$1" ;;
    esac
}
declare -A members=()
order=()
for file in "${files[@]}"; do
    group="$(group_of "$file")"
    [ -n "${members[$group]:-}" ] || order+=("$group")
    members[$group]="${members[$group]:+${members[$group]},}$file"
done
echo "${#order[@]} runs"
for group in "${order[@]}"; do
    first="${members[$group]%%,*}"
    echo "missing|${members[$group]}|$(expect_without "$first")"
done | run_data_cases "$0"
echo "PASS"
