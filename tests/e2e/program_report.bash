# What an end-to-end script says when it fails, about the programs it ran
# (sourced by lib.sh, and by scripts that need no display).

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
# A command of the script itself that ends it under set -e says which.
trap 'echo "FAIL: line $LINENO: \"$BASH_COMMAND\" ended with $?" >&2' ERR

# Every program a script starts is recorded (record_program, or run_program
# for one that runs to its end): its command, its output files, its start.
# When the script fails (fail, or any other exit but 0), report_failure
# gives the last one: the command, its exit code or that it still runs, and
# the last lines of its stdout and stderr. A program that dies of a signal
# nobody here sent says so as soon as its end is seen: the signal's name, how
# long after its start (the show prints no show time; its script starts when
# the 7-second gate opens after start-up), and its last output.
PROGRAM_COUNT=0
LAST_PROGRAM=""
declare -A PROGRAM_LABEL PROGRAM_COMMAND PROGRAM_OUT PROGRAM_ERR PROGRAM_PID PROGRAM_START_MS
declare -A PROGRAM_CODE PROGRAM_END_MS PROGRAM_SENT PROGRAM_OF_PID PROGRAM_REPORTED
E2E_TAIL_LINES=20
e2e_ms() { echo $(($(date +%s%N) / 1000000)); }

# record_program LABEL PID STDOUT STDERR COMMAND...: PID runs COMMAND, in
# RECORD_DIR if that is set, else here.
record_program() {
    local id=$((PROGRAM_COUNT += 1))
    PROGRAM_LABEL[$id]="$1"
    PROGRAM_PID[$id]="$2"
    PROGRAM_OUT[$id]="$3"
    PROGRAM_ERR[$id]="$4"
    shift 4
    PROGRAM_COMMAND[$id]="(cd $(printf '%q' "${RECORD_DIR:-$PWD}") && $(printf '%q ' "$@"))"
    PROGRAM_START_MS[$id]=$(e2e_ms)
    PROGRAM_OF_PID[${PROGRAM_PID[$id]}]=$id
    LAST_PROGRAM=$id
}

# run_program LABEL STDOUT STDERR COMMAND...: runs COMMAND to its end with
# its output to the files given; its exit code is in RUN_CODE.
RUN_CODE=""
run_program() {
    local label="$1" out="$2" err="$3"
    shift 3
    "$@" >"$out" 2>"$err" &
    local pid=$!
    record_program "$label" "$pid" "$out" "$err" "$@"
    RUN_CODE=0
    wait "$pid" || RUN_CODE=$?
    program_ended "$pid" "$RUN_CODE"
}

# signal_program SIGNAL PID: sends the signal, and knows it was sent here.
signal_program() {
    local id="${PROGRAM_OF_PID[$2]:-}"
    [ -z "$id" ] || PROGRAM_SENT[$id]="${1#-}"
    signal_own_child "${1#-}" "$2"
}

# What ended the program ID, in words.
program_end_text() {
    local id="$1" code="${PROGRAM_CODE[$1]:-}" seconds
    if [ -z "$code" ]; then
        seconds=$((($(e2e_ms) - PROGRAM_START_MS[$id]) / 1000))
        echo "still running, ${seconds} s after its start"
        return
    fi
    if [ "$code" -gt 128 ] && [ "$code" -le 192 ]; then
        local name sent="${PROGRAM_SENT[$id]:-}"
        name="SIG$(kill -l $((code - 128)) 2>/dev/null || echo $((code - 128)))"
        seconds="$(awk -v ms=$((PROGRAM_END_MS[$id] - PROGRAM_START_MS[$id])) 'BEGIN { printf "%.1f", ms / 1000 }')"
        if [ -n "$sent" ] && [ "SIG$sent" = "$name" -o "$sent" = "$((code - 128))" ]; then
            echo "exit code $code: ended by $name, which the script sent, $seconds s after its start"
        else
            echo "exit code $code: died of $name, seen $seconds s after its start (time since it was started: it prints no time of its own)"
        fi
        return
    fi
    echo "exit code $code"
}

# program_ended PID CODE: notes the end of a recorded program; a signal that
# was not sent here is reported at once.
program_ended() {
    local id="${PROGRAM_OF_PID[$1]:-}"
    [ -n "$id" ] || return 0
    PROGRAM_CODE[$id]="$2"
    PROGRAM_END_MS[$id]=$(e2e_ms)
    if [ "$2" -gt 128 ] && [ "$2" -le 192 ] && [ -z "${PROGRAM_SENT[$id]:-}" ]; then
        echo "${PROGRAM_LABEL[$id]}: $(program_end_text "$id")" >&2
        report_program "$id" >&2
        PROGRAM_REPORTED[$id]=1
    fi
}

# report_program ID: the command, how it ended and the last lines it wrote.
report_program() {
    local id="$1" stream file
    echo "--- ${PROGRAM_LABEL[$id]}: ${PROGRAM_COMMAND[$id]}"
    echo "--- $(program_end_text "$id")"
    for stream in stdout stderr; do
        file="${PROGRAM_OUT[$id]}"
        [ "$stream" = stdout ] || file="${PROGRAM_ERR[$id]}"
        if [ -f "$file" ]; then
            echo "--- its $stream, the last $E2E_TAIL_LINES lines ($file):"
            tail -n "$E2E_TAIL_LINES" "$file"
        else
            echo "--- its $stream went to $file, which does not exist"
        fi
    done
}

# report_program_labelled LABEL: reports the last program recorded so.
report_program_labelled() {
    local id
    for ((id = PROGRAM_COUNT; id > 0; id--)); do
        if [ "${PROGRAM_LABEL[$id]}" = "$1" ]; then
            collect_program "$id"
            report_program "$id"
            return 0
        fi
    done
    echo "--- no program $1 was started"
}

# Collects the exit code of a recorded program that has ended meanwhile.
collect_program() {
    local id="$1" pid="${PROGRAM_PID[$1]}" code=0
    [ -z "${PROGRAM_CODE[$id]:-}" ] || return 0
    kill -0 "$pid" 2>/dev/null && return 0
    wait "$pid" 2>/dev/null || code=$?
    # 127: not a child of this shell, so its code is unknown.
    [ "$code" -eq 127 ] || program_ended "$pid" "$code"
}

# On a failure, once: what the last program did.
E2E_REPORTED=""
report_failure() {
    [ -z "$E2E_REPORTED" ] || return 0
    E2E_REPORTED=1
    [ -n "$LAST_PROGRAM" ] || return 0
    collect_program "$LAST_PROGRAM"
    if [ -n "${PROGRAM_REPORTED[$LAST_PROGRAM]:-}" ]; then
        echo "--- the last program this script started is reported above"
        return 0
    fi
    echo "--- the last program this script started:"
    report_program "$LAST_PROGRAM"
} >&2
