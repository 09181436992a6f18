# Shared by the end-to-end scripts that run the show: a display, a Data/ tree
# to run in, and a dismisser for the modal notices of missing files.
# Needs FOUNTAIN_BIN and FOUNTAIN_BUILD_DIR (set by ctest).

: "${FOUNTAIN_BIN:?FOUNTAIN_BIN must name the show binary}"
: "${FOUNTAIN_BUILD_DIR:?FOUNTAIN_BUILD_DIR must name the build directory}"
export LC_ALL=C.UTF-8
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

SHOW_WORK="$(mktemp -d /tmp/fountain-e2e-XXXXXX)"
SHOW_XVFB_PID=""
SHOW_PID=""

show_cleanup() {
    [ -n "$SHOW_PID" ] && kill "$SHOW_PID" 2>/dev/null
    [ -n "$SHOW_XVFB_PID" ] && kill "$SHOW_XVFB_PID" 2>/dev/null
    rm -rf "$SHOW_WORK"
}
trap show_cleanup EXIT

# Starts a private Xvfb even when a display is given: other end-to-end tests
# running in parallel look for the show's window by name and take screenshots
# of the whole screen.
show_display() {
    Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp >"$SHOW_WORK/display" 2>/dev/null &
    SHOW_XVFB_PID=$!
    for _ in $(seq 100); do
        [ -s "$SHOW_WORK/display" ] && break
        sleep 0.1
    done
    export DISPLAY=":$(head -n1 "$SHOW_WORK/display")"
    # Use the display only once it answers.
    for _ in $(seq 100); do
        xwininfo -root >/dev/null 2>&1 && break
        sleep 0.1
    done
}

# Prints the directory to run the show in: the build directory when the
# generator has written the whole Data/ tree there, otherwise a stand-in tree
# made by show_fixtures (optionally without one music file).
show_data_dir() {
    local leave_out="${1:-}"
    local music="$FOUNTAIN_BUILD_DIR/Data/Music"
    if [ -z "$leave_out" ] && [ -f "$music/Brennock - Opening Theme.mp3" ] &&
        [ -f "$music/Ostravel - Drift.mp3" ] && [ -f "$music/Quenmar - Depths.mp3" ] &&
        [ -f "$FOUNTAIN_BUILD_DIR/Data/Models/Terrain.raw" ]; then
        echo "$FOUNTAIN_BUILD_DIR"
        return 0
    fi
    "$FOUNTAIN_BUILD_DIR/tests/show_fixtures" "$SHOW_WORK/run" "$leave_out" >&2
    echo "$SHOW_WORK/run"
}

# Closes every notice box that is open now; prints how many it closed.
# SDL names its boxes in UTF-8 only, which xdotool's name search misses, so
# they are found in xwininfo's tree.
show_dismiss_notices() {
    local closed=0 window
    for window in $(xwininfo -root -tree 2>/dev/null |
        grep -E '^ +0x[0-9a-f]+ "(Error|Warning|Erroneous call to filename)":' |
        awk '{print $1}'); do
        xdotool key --window "$window" Return 2>/dev/null && closed=$((closed + 1))
    done
    echo "$closed"
}

# Mean brightness (0..255) of the show's window, from a screenshot of the root.
show_window_brightness() {
    import -window root -crop 800x600+100+100 -depth 8 ppm:- 2>/dev/null | python3 -c '
import sys
data = sys.stdin.buffer.read()
fields, pos = [], 0
while len(fields) < 4:
    while data[pos:pos + 1].isspace(): pos += 1
    if data[pos:pos + 1] == b"#":
        pos = data.index(b"\n", pos)
        continue
    end = pos
    while not data[end:end + 1].isspace(): end += 1
    fields.append(data[pos:end]); pos = end
pixels = data[pos + 1:]
print(round(sum(pixels) / max(1, len(pixels))))'
}
