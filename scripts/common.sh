# Shared by the README's commands: installs what is missing and builds.
set -euo pipefail

FOUNTAIN_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
FOUNTAIN_BUILD="${FOUNTAIN_BUILD:-$FOUNTAIN_ROOT/build}"

install_packages() {
    local wanted missing=()
    mapfile -t wanted < <(grep -v '^\s*#' "$FOUNTAIN_ROOT/scripts/debian-packages.txt" | sed '/^\s*$/d')
    # One query for all of them: a second run of the scripts starts at once.
    local installed
    installed="$(dpkg-query -W -f='${Package} ${Status}\n' "${wanted[@]}" 2>/dev/null |
        awk '/ install ok installed$/ {print $1}' || true)"
    for package in "${wanted[@]}"; do
        grep -qxF "$package" <<<"$installed" || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}

# Builds the given targets (default: everything).
# FOUNTAIN_WERROR=ON (as CI sets it) turns the project's warnings into errors;
# a user's newer compiler may warn where ours does not, so it is off for them.
build_show() {
    cmake -S "$FOUNTAIN_ROOT" -B "$FOUNTAIN_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DFOUNTAIN_WERROR="${FOUNTAIN_WERROR:-OFF}"
    cmake --build "$FOUNTAIN_BUILD" -j "$(nproc)" ${1:+--target "$@"}
}

# Starts a private Xvfb when there is no display; stop_private_display ends it.
FOUNTAIN_XVFB_PID=""
start_private_display() {
    [ -n "${DISPLAY:-}" ] && return 0
    local fd_file
    fd_file="$(mktemp)"
    Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp >"$fd_file" 2>/dev/null &
    FOUNTAIN_XVFB_PID=$!
    for _ in $(seq 100); do
        [ -s "$fd_file" ] && break
        sleep 0.1
    done
    export DISPLAY=":$(head -n1 "$fd_file")"
    rm -f "$fd_file"
    # Use the display only once it answers.
    for _ in $(seq 100); do
        xwininfo -root >/dev/null 2>&1 && break
        sleep 0.1
    done
    echo "Started Xvfb on $DISPLAY (pid $FOUNTAIN_XVFB_PID)"
}

stop_private_display() {
    if [ -n "$FOUNTAIN_XVFB_PID" ]; then
        kill "$FOUNTAIN_XVFB_PID" 2>/dev/null || true
        wait "$FOUNTAIN_XVFB_PID" 2>/dev/null || true
        FOUNTAIN_XVFB_PID=""
    fi
}
