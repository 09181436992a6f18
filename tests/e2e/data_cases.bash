# Shared by missing_data_files.sh and damaged_data_files.sh: runs the real
# show on a copy of the generated Data/ tree with one file missing or damaged
# and checks what a viewer meets. Sourced after lib.sh.
#
# A case is one line "ACTION|FILE|EXPECT", FILE relative to Data/ (for
# missing, several files may be given, separated by commas):
#   ACTION  missing, or a damage_file.py action with its arguments
#           ("truncate 2000", "garbage 7 5000", "flip 3 8")
#   EXPECT  draws                    no notice; the picture comes up
#           notice:CAPTION:TEXT      that notice (dismissed), then the picture
#           sound-error              "FMOD error!" on stdout, exit code -1
#                                    (255) with nothing after that line
#           sound-error:TEXT         the same, the library's text starting
#                                    with TEXT
# Cases run in parallel, each in a process and on an Xvfb of its own.

DATA_CASE_TOOL="$FOUNTAIN_SOURCE_DIR/tests/reliability/damage_file.py"
NOTICE_LINE='^(Error|Warning|Erroneous call to filename): '

# Mean brightness of the show's window, 0..1000.
window_brightness() {
    import -window root "$E2E_WORK/shot.png" 2>/dev/null || { echo 0; return; }
    convert "$E2E_WORK/shot.png" -crop 800x600+100+100 +repage -format '%[fx:int(1000*mean)]' info:
}

# Closes any notice box that is open; prints the captions it closed.
close_any_notice() {
    local caption id
    for caption in "Error" "Warning" "Erroneous call to filename"; do
        id="$(find_window_named "$caption")"
        if [ -n "$id" ]; then
            xdotool key --window "$id" Return 2>/dev/null || true
            echo "$caption"
        fi
    done
}

# Runs one case (in its own process: lib.sh gave it its own display) and
# writes "FILE|ACTION|EXPECT|OUTCOME|PASS or FAIL" to $DATA_CASE_RESULT; for
# a failed case, what the show did goes to $DATA_CASE_RESULT.report.
run_data_case() {
    local spec="$1" action file expect
    IFS='|' read -r action file expect <<<"$spec"
    local run="$E2E_WORK/run" outcome="" verdict=PASS
    mkdir -p "$run"
    cp -rs "$FOUNTAIN_BUILD_DIR/Data" "$run/Data"
    rm -f "$run/Data/.generated"
    local targets=() target
    IFS=',' read -r -a targets <<<"$file"
    for target in "${targets[@]}"; do
        [ -e "$run/Data/$target" ] || { echo "$file|$action|$expect|no such file $target|FAIL" >"$DATA_CASE_RESULT"; return; }
    done
    if [ "$action" = missing ]; then
        for target in "${targets[@]}"; do rm -f "$run/Data/$target"; done
    else
        # shellcheck disable=SC2086
        python3 "$DATA_CASE_TOOL" ${action%% *} "$run/Data/$file" ${action#* }
    fi

    launch_show "$run" "$E2E_WORK/out" "$E2E_WORK/err"
    local problems=()
    case "$expect" in
        sound-error | sound-error:*)
            if wait_for_exit "$SHOW_PID" 120; then
                outcome="exit $EXIT_CODE"
                [ "$EXIT_CODE" -eq 255 ] || problems+=("exit code $EXIT_CODE, not 255")
                local last text=".+"
                [ "$expect" = sound-error ] || text="${expect#sound-error:}"
                last="$(tail -n1 "$E2E_WORK/out")"
                [[ "$last" =~ ^FMOD\ error!\ \(-?[0-9]+\)\ $text ]] ||
                    problems+=("the last line on stdout is '$last', not the sound error")
                outcome="$outcome, '$last'"
            else
                problems+=("did not end")
            fi
            grep -qE "$NOTICE_LINE" "$E2E_WORK/err" && problems+=("a notice was given")
            ;;
        draws | notice:*)
            if [ "$expect" != draws ]; then
                local caption="${expect#notice:}"
                caption="${caption%%:*}"
                if dismiss_notice "$caption" 90; then
                    outcome="notice '$caption' dismissed; "
                else
                    problems+=("no '$caption' notice")
                fi
            fi
            local brightness=0 closed=""
            for _ in $(seq 90); do
                kill -0 "$SHOW_PID" 2>/dev/null || break
                closed="$closed$(close_any_notice)"
                brightness="$(window_brightness)"
                [ "$brightness" -ge 20 ] && break
                sleep 1
            done
            sleep 2
            if kill -0 "$SHOW_PID" 2>/dev/null; then
                outcome="${outcome}draws (brightness $brightness/1000), running"
                [ "$brightness" -ge 20 ] || problems+=("the picture stays black")
            else
                wait_for_exit "$SHOW_PID" 5 || true
                outcome="${outcome}ended with code $EXIT_CODE"
                problems+=("the show ended (code $EXIT_CODE)")
            fi
            [ -z "$closed" ] || problems+=("unexpected notice box: $closed")
            # The notices on stderr: exactly the expected one, or none.
            local notices
            notices="$(grep -E "$NOTICE_LINE" "$E2E_WORK/err" || true)"
            if [ "$expect" = draws ]; then
                [ -z "$notices" ] || problems+=("notices: $notices")
            else
                local text="${expect#notice:*:}"
                [ "$notices" = "$caption: $text" ] ||
                    problems+=("stderr has '$notices', not '$caption: $text'")
            fi
            grep -q "FMOD error" "$E2E_WORK/out" && problems+=("sound error")
            ;;
        *)
            problems+=("unknown expectation")
            ;;
    esac
    if [ -n "$SHOW_PID" ]; then
        signal_program KILL "$SHOW_PID"
        wait_for_exit "$SHOW_PID" 10 2>/dev/null || true
        SHOW_PID=""
    fi
    if [ ${#problems[@]} -gt 0 ]; then
        verdict=FAIL
        outcome="$outcome; $(IFS=';'; echo "${problems[*]}")"
        local said
        # grep finds nothing when the show said nothing else: under pipefail
        # and errexit that would end the case before it wrote its result.
        said="$({ grep -vE "$NOTICE_LINE" "$E2E_WORK/err" || true; } | tail -n2 | tr '\n' ' ')"
        [ -z "$said" ] || outcome="$outcome; stderr: $said"
        { echo "--- $file, $action:"; report_program "$LAST_PROGRAM"; } >"$DATA_CASE_RESULT.report" 2>&1
    fi
    echo "$file|$action|$expect|$outcome|$verdict" >"$DATA_CASE_RESULT"
}

# Runs every case given on stdin, in parallel, by calling the script itself
# with --case; prints the table and fails when any case failed.
run_data_cases() {
    local script="$1" results="$E2E_WORK/results" jobs
    mkdir -p "$results"
    jobs=$(($(nproc) / 2))
    [ "$jobs" -lt 4 ] && jobs=4
    [ "$jobs" -gt 8 ] && jobs=8
    grep -v '^$' >"$E2E_WORK/cases"
    local n
    n="$(wc -l <"$E2E_WORK/cases")"
    # A case that ends without its result makes xargs fail; the table below
    # still says which cases gave none.
    awk -v dir="$results" '{ printf "%s/%03d%c%s%c", dir, NR, 0, $0, 0 }' "$E2E_WORK/cases" |
        xargs -0 -n2 -P "$jobs" sh -c 'DATA_CASE_RESULT="$1" bash "$0" --case "$2"' "$script" ||
        true
    local failed=0 total=0 line
    echo "file | damage | expected | outcome | verdict"
    for result in "$results"/*; do
        [[ "$result" != *.report ]] || continue
        line="$(cat "$result")"
        echo "$line" | sed 's/|/ | /g'
        total=$((total + 1))
        [[ "$line" == *"|PASS" ]] || failed=$((failed + 1))
    done
    echo "$((total - failed)) of $total cases passed"
    for report in "$results"/*.report; do
        [ ! -f "$report" ] || cat "$report"
    done
    [ "$total" -eq "$n" ] || fail "$((n - total)) cases gave no result"
    [ "$failed" -eq 0 ] || fail "$failed cases failed"
}
