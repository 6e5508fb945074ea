#!/usr/bin/env bash
# A calibration in a real window (Xvfb, SDL's disk audio driver for a real
# audio clock) with taps that xdotool sends at known times: taps on the
# clicks give a note offset near zero, the same taps 120 ms later one 120 ms
# higher (late taps, a positive offset), each saved in settings.cfg by "Use";
# the visual part saves the visual offset and leaves the note offset alone.
set -u
build="$1"
. "$(dirname "$0")/lib/window_run.sh"
game=""
fail() { echo "FAIL: $*" >&2; [ -f "$work/err" ] && sed 's/^/  game: /' "$work/err" >&2; exit 1; }

if ! command -v xvfb-run >/dev/null || ! command -v xdotool >/dev/null; then
  fail "xvfb-run and xdotool are needed (scripts/install-deps installs them)"
fi

# Starts a try from the calibration screen (cursor on Start) and taps Space
# on each of the 24 clicks to tap, `2` ms after it; the caller then chooses
# "Use". The metronome plays at 100 bpm, 4 clicks count in, the first 1 s
# after the step that starts it. Taps are timed on the audio clock, as the
# game times the clicks: the disk driver plays a sample when it writes it
# (and it runs a little fast, so the wall clock would drift off the clicks),
# so each tap goes when the sound file has grown to its click's frame. The
# sound part counts from the first click found in the file and keeps how
# far after the Return it came; the visual part's clicks are muted, so it
# counts from the Return by that much.
calibrate() {
  python3 - "$work/sound.raw" "$work/first-click" "$1" "$2" <<'PY' || return 1
import os, struct, subprocess, sys, time

raw, kept, part, late = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4]) / 1000
rate, beat = 48000, 0.6

def key(name):
    subprocess.run(["xdotool", "key", "--delay", "0", name], check=True)

def frames():
    return os.path.getsize(raw) // 8  # float32 stereo

def first_sound(position):
    deadline = time.monotonic() + 5
    with open(raw, "rb") as f:
        while time.monotonic() < deadline:
            end = frames()
            if end > position:
                f.seek(position * 8)
                data = f.read((end - position) * 8)
                left = struct.unpack(f"<{len(data) // 4}f", data)[0::2]
                loud = next((i for i, v in enumerate(left) if abs(v) > 0.01), None)
                if loud is not None:
                    return position + loud
                position = end
            time.sleep(0.001)
    sys.exit("no click in the sound")

at_return = frames()
key("Return")
if part == "sound":
    # The Return's own cue sounds at once: the first click is the first
    # sound from half a second (of audio) after it.
    first = first_sound(at_return + rate // 2)
    with open(kept, "w") as f:
        f.write(str(first - at_return))
else:
    with open(kept) as f:
        first = at_return + int(f.read())
for k in range(4, 28):
    target = first + round((k * beat + late) * rate)
    while frames() < target:
        time.sleep(0.0005)
    key("space")
PY
  # The try ends half a beat after the last click; Confirm waits for a
  # second without taps.
  sleep 2
  press Return
}

# The value of a key in settings.cfg, waiting up to 3 s for it to differ from `2`.
setting() {
  local value=""
  for _ in $(seq 30); do
    value=$(sed -n "s/^$1 //p" "$work/save/settings.cfg" 2>/dev/null)
    [ -n "$value" ] && [ "$value" != "$2" ] && break
    sleep 0.1
  done
  echo "$value"
}

within() { [ "$1" -ge "$2" ] && [ "$1" -le "$3" ]; }

drive() {
  start_game "$work/sound.raw" || return 1
  xdotool windowfocus --sync "$wid" 2>/dev/null || true
  sleep 0.5
  # The pointer rests off every row.
  xdotool mousemove --window "$wid" 4 4
  sleep 0.2
  # Title: Settings; Up from the first row wraps to Back, Keys, Calibrate offset.
  press Down Return Up Up Up Return
  calibrate sound 0 || return 1
  local on_time late visual
  on_time=$(setting note_offset_ms "")
  [ -n "$on_time" ] || { echo "no note offset saved"; return 1; }
  # "Use" leaves the cursor on Note offset (row 2); Calibrate offset is row 12.
  press Down Down Down Down Down Down Down Down Down Down Return
  calibrate sound 120 || return 1
  late=$(setting note_offset_ms "$on_time")
  echo "taps on the clicks: ${on_time} ms; 120 ms later: ${late} ms"
  within "$on_time" -30 30 || { echo "taps on the clicks gave ${on_time} ms"; return 1; }
  within $((late - on_time)) 105 135 || { echo "120 ms later taps moved the offset by $((late - on_time)) ms"; return 1; }

  # The visual part: the row under Start, Right; then back up to Start.
  press Down Down Down Down Down Down Down Down Down Down Return Down Right Up
  calibrate visual 60 || return 1
  visual=$(setting visual_offset_ms 0)
  echo "visual taps 60 ms late: ${visual} ms"
  within "$visual" 30 90 || { echo "visual taps 60 ms late gave ${visual} ms"; return 1; }
  [ "$(setting note_offset_ms "")" = "$late" ] || { echo "the visual part changed the note offset"; return 1; }
  press Escape Up  # the title, its cursor on Settings; then on Play
  quit_game
}

if [ "${2:-}" = "--inside" ]; then
  work="$3"
  drive
  exit $?
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
run_in_display "$0" "$build" || fail "$(cat "$work/drive")"
cat "$work/drive"
echo ok
