#!/usr/bin/env bash
# What the real show plays in its first 12 seconds, recorded with SDL's disk
# driver: silence until the 7-second gate opens, then the first track from
# its beginning, while the other two tracks sit paused and silent.
#
# Each track has its own output device, and the disk driver gives every
# device the same file; a named pipe keeps their writes apart. The driver's
# writes go through stdio, which hands the pipe whole pages of 4096 bytes
# (a buffer of 1024 stereo frames is one), so the recording is a sequence of
# pages of the three devices, a playing track's sound or a paused one's
# silence. (A page of
# digital silence in the track itself would be taken for a paused device's;
# the generated music has none.) The pipe is made large enough for seconds
# of sound, so that a slow reader does not split a page.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

run_dir="$(data_dir)" || fail "no Data/ tree"
track="$run_dir/Data/Music/Brennock - Opening Theme.mp3"
work="$E2E_WORK"
mkfifo "$work/sound.fifo"
# The first track as ffmpeg decodes it, in the devices' format.
ffmpeg -v error -i "$track" -f s16le -ac 2 -ar 44100 "$work/track1.raw" || fail "cannot decode $track"

python3 - "$work/sound.fifo" "$work/recorded.raw" "$work/arrivals" <<'PY' &
import fcntl, sys, time
F_SETPIPE_SZ = 1031
with open(sys.argv[1], "rb", buffering=0) as pipe, open(sys.argv[2], "wb") as out, \
        open(sys.argv[3], "w") as arrivals:
    fcntl.fcntl(pipe.fileno(), F_SETPIPE_SZ, 1 << 20)
    total = 0
    while True:
        piece = pipe.read(1 << 16)
        if not piece:
            break
        out.write(piece)
        arrivals.write("%d %.3f\n" % (total, time.time()))
        total += len(piece)
PY
reader=$!
# Until the show opens the pipe, the reader waits for it: a show that never
# does must not leave it waiting after the script.
E2E_CHILDREN+=("$reader")
launched="$(date +%s.%N)"
(cd "$run_dir" && exec env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.fifo" "$FOUNTAIN_BIN") \
    >"$work/stdout" 2>"$work/stderr" &
SHOW_PID=$!
RECORD_DIR="$run_dir" record_program "the show" "$SHOW_PID" "$work/stdout" "$work/stderr" \
    env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.fifo" "$FOUNTAIN_BIN"
for _ in $(seq 120); do
    kill -0 "$SHOW_PID" 2>/dev/null || fail "the show ended"
    dismiss_all_notices >/dev/null
    sleep 0.1
done
signal_program TERM "$SHOW_PID"
wait_for_exit "$SHOW_PID" 20 || fail "the show did not end on SIGTERM"
wait "$reader" || fail "the recording failed"

python3 - "$work/recorded.raw" "$work/track1.raw" "$work/arrivals" "$launched" <<'PY'
import array, sys
PAGE = 4096                      # bytes the pipe is written in
BUFFER_FRAMES = 1024             # frames of one device buffer
FRAME_BYTES = 4                  # 16-bit stereo
SECONDS_PER_PAGE = PAGE / FRAME_BYTES / 44100
recorded = open(sys.argv[1], "rb").read()
reference = open(sys.argv[2], "rb").read()
launched = float(sys.argv[4])
arrivals = [(float(offset), float(t) - launched)
            for offset, t in (line.split() for line in open(sys.argv[3]))]
def fail(why):
    sys.exit("FAIL: " + why)

pages = [recorded[i:i + PAGE] for i in range(0, len(recorded), PAGE)]
silent = [p.count(0) == len(p) for p in pages]
sounding = [i for i, quiet in enumerate(silent) if not quiet]
print("%d pages recorded (%.1f s for each of three devices), %d with sound"
      % (len(pages), len(pages) * SECONDS_PER_PAGE / 3, len(sounding)))
if not sounding:
    fail("nothing but silence was recorded")

# Silence before the gate: no sound arrives sooner than 7 s after the launch.
# (The disk driver paces its writes by whole milliseconds, so its seconds of
# sound are not the wall's: they bound nothing.)
first = sounding[0]
arrived = next(t for offset, t in reversed(arrivals) if offset <= first * PAGE)
print("first sound in page %d, %.2f s of sound per device before it, arrived %.2f s after the launch"
      % (first, first / 3 * SECONDS_PER_PAGE, arrived))
if arrived < 7.0:
    fail("sound %.2f s after the launch, before the gate" % arrived)

# Then one device plays and two are silent: about every third page sounds
# (each device keeps its own pace, so not exactly).
after = len(pages) - first
if not after / 4 <= len(sounding) <= after / 2:
    fail("%d of the %d pages since the gate sound, not about a third" % (len(sounding), after))

# The sounding pages, in order, are the first track from its beginning
# (or from a buffer or two later: a track may play a buffer between being
# started and paused at start-up). Decoders may round differently: each
# sample within 1 of ffmpeg's.
played = array.array("h", b"".join(pages[i] for i in sounding))
track = array.array("h", reference)
if len(played) < 3 * 44100 * 2:
    fail("only %.2f s of the first track recorded" % (len(played) / 88200))
def largest_difference(lag_frames):
    start = 2 * lag_frames
    count = min(len(played), len(track) - start)
    return max(abs(played[i] - track[start + i]) for i in range(count))
differences = {lag: largest_difference(lag * BUFFER_FRAMES) for lag in range(3)}
lag, worst = min(differences.items(), key=lambda item: item[1])
print("%.2f s of the first track, from buffer %d of the file, samples within %d of the decoded file"
      % (len(played) / 88200, lag, worst))
if worst > 1:
    fail("what plays after the gate is not the first track from its start (differences %s)" % differences)
PY
echo "PASS"
