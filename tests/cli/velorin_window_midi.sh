#!/usr/bin/env bash
# MIDI keyboards as a player meets them. Without any MIDI system (no JACK
# server under the name the game looks for, and here no ALSA sequencer) the
# game starts and goes to the song list without a word on standard error.
# With a JACK server of the test's own (`jackd -d dummy`) and a keyboard on
# it (velorin-test-keys), the window says "MIDI keyboard: test-keys:keys",
# a piano run played from that keyboard with disk audio reaches its results
# with a score, and the captured sound holds the notes played between the
# song's notes (two on the keyboard, one above it, one under the pedal).
# Skipped with a message where jackd cannot start.
set -u
build="$1"
. "$(dirname "$0")/lib/window_run.sh"
game=""
jack=""
sender=""
fail() { echo "FAIL: $*" >&2; [ -f "$work/err" ] && sed 's/^/  game: /' "$work/err" >&2; exit 1; }

if ! command -v xvfb-run >/dev/null || ! command -v xdotool >/dev/null; then
  fail "xvfb-run and xdotool are needed (scripts/install-deps installs them)"
fi

# Without MIDI: to the song list and back, then Quit; nothing on stderr (in a
# sanitizer build, not even the leak checker's list of suppressions used).
drive_silent() {
  export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0"
  export JACK_DEFAULT_SERVER="velorin-no-server-$$"
  xdotool mousemove 0 0
  start_game || return 1
  xdotool windowfocus --sync "$wid" 2>/dev/null || true
  sleep 2.5  # past the first listing and the next
  press Return Return Escape Escape
  quit_game || return 1
  [ ! -s "$work/err" ] || { echo "the game said: $(cat "$work/err")"; return 1; }
}

# Lines for velorin-test-keys, sent once the song's pad is heard (song time
# 0): the song's five notes on time, a second apart from 1 s, and between them
# D4 and G4, C#8 above the keyboard and B flat 4 let go under the pedal.
melody() {
  cat <<'KEYS'
sleep 0.98
on 69 90
sleep 0.3
off 69
sleep 0.2
on 62 100
sleep 0.2
off 62
sleep 0.3
on 73 90
sleep 0.3
off 73
sleep 0.2
on 67 100
sleep 0.2
off 67
sleep 0.3
on 76 90
sleep 0.3
off 76
sleep 0.2
on 109 110
sleep 0.2
off 109
sleep 0.3
on 81 90
sleep 0.3
off 81
sleep 0.2
pedal 127
on 70 100
sleep 0.1
off 70
sleep 0.4
on 76 90
sleep 0.3
off 76
sleep 0.3
pedal 0
KEYS
}

# Waits (at most 30 s) until the last samples written to the raw capture file
# (float stereo) are no longer silent.
wait_for_sound() {
  python3 - "$1" <<'PY'
import array, os, sys, time
path = sys.argv[1]
end = time.time() + 30
while time.time() < end:
    try:
        size = os.path.getsize(path) // 8 * 8
        with open(path, "rb") as f:
            f.seek(max(0, size - 4096))
            tail = array.array("f")
            tail.frombytes(f.read(min(size, 4096)))
        if tail and max(abs(x) for x in tail) > 0.01:
            sys.exit(0)
    except OSError:
        pass
    time.sleep(0.01)
sys.exit(1)
PY
}

drive_midi() {
  export JACK_DEFAULT_SERVER="velorin-cli-$$"
  jackd --no-realtime --timeout 10000 --name "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 128 >"$work/jackd" 2>&1 &
  jack=$!
  local up=""
  for _ in $(seq 100); do
    jack_lsp >/dev/null 2>&1 && { up=1; break; }
    kill -0 "$jack" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$up" ]; then
    kill "$jack" 2>/dev/null
    echo "SKIP: jackd cannot start here: $(tail -1 "$work/jackd")"
    return 0
  fi
  mkfifo "$work/keys"
  "$build/velorin-test-keys" test-keys <"$work/keys" >"$work/keys.out" 2>&1 &
  sender=$!
  exec 3>"$work/keys"
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/midi.raw" "$build/velorin" --assets "$work/assets" \
    --save-dir "$work/save-midi" --mode piano 2>"$work/err" &
  game=$!
  trap 'kill "$game" "$sender" "$jack" 2>/dev/null' EXIT
  wid=""
  for _ in $(seq 100); do
    wid=$(xdotool search --name '^Velorin' 2>/dev/null | head -1)
    [ -n "$wid" ] && break
    sleep 0.1
  done
  [ -n "$wid" ] || { echo "no window"; return 1; }
  local told=""
  for _ in $(seq 50); do
    xdotool getwindowname "$wid" 2>/dev/null | grep -q 'MIDI keyboard: test-keys:keys' && { told=1; break; }
    sleep 0.1
  done
  [ -n "$told" ] || { echo "no notice of the keyboard; title: $(xdotool getwindowname "$wid")"; return 1; }
  xdotool windowfocus --sync "$wid" 2>/dev/null || true
  xdotool mousemove --window "$wid" 640 322
  sleep 0.3
  xdotool key --delay 0 Return; sleep 0.3
  xdotool key --delay 0 Return; sleep 0.3
  xdotool key --delay 0 Return
  # The run starts when its song is rendered and its lead-in is over, later on
  # a busy machine: the melody goes out when the song's pad starts sounding,
  # after the menu's own cues have faded.
  sleep 0.6
  wait_for_sound "$work/midi.raw" || { echo "the song's pad was never heard"; return 1; }
  melody >&3
  exec 3>&-
  local scored=""
  for _ in $(seq 300); do
    [ -s "$work/save-midi/scores.cfg" ] && { scored=1; break; }
    sleep 0.1
  done
  kill "$game" 2>/dev/null
  wait "$game" 2>/dev/null
  wait "$sender" 2>/dev/null
  kill "$jack" 2>/dev/null
  wait "$jack" 2>/dev/null
  [ -n "$scored" ] || { echo "no score after 30 s; keys: $(cat "$work/keys.out")"; return 1; }
  echo "score: $(cat "$work/save-midi/scores.cfg")"
}

if [ "${2:-}" = "--inside" ]; then
  work="$3"
  drive_silent || exit 1
  # Eight seconds: five notes a second apart from 1 s, over a low pad that
  # sounds from the start (the melody is the player's, so the pad is what
  # the backing plays).
  cat >"$work/assets/music/short.track" <<'TRACK'
# Meta
title Short

# Songs
## main
tempo 120
length 16
layer Lead
layer Pad

# Layers
## Lead
sine 2 0 1
sine 4 4 1
sine 6 7 1
sine 8 12 1
sine 10 7 1
## Pad
sine 0 -24 16
TRACK
  drive_midi
  exit $?
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
run_in_display "$0" "$build" || fail "$(cat "$work/drive")"
if grep -q '^SKIP' "$work/drive"; then
  grep '^SKIP' "$work/drive"
  exit 0
fi
grep -q '^score: [1-9]' "$work/drive" || fail "$(cat "$work/drive")"
# Each note played between the song's notes sounds in the capture, five times
# louder (14 dB) than a frequency between them that nobody played.
python3 - "$work/midi.raw" <<'PY' || fail "$(cat "$work/drive")"
import array, math, sys
samples = array.array("f")
with open(sys.argv[1], "rb") as f:
    samples.frombytes(f.read())
left = samples[0::2]
window = 4800  # 100 ms, Hann-weighted so that the notes' onsets do not leak
hann = [0.5 - 0.5 * math.cos(2 * math.pi * i / window) for i in range(window)]
def loudest(freq):
    w = 2 * math.pi * freq / 48000
    c = 2 * math.cos(w)
    best = 0.0
    for start in range(0, len(left) - window, window // 2):
        s1 = s2 = 0.0
        for x, h in zip(left[start:start + window], hann):
            s1, s2 = x * h + c * s1 - s2, s1
        best = max(best, math.sqrt(max(s1 * s1 + s2 * s2 - c * s1 * s2, 0.0)))
    return best
quiet = loudest(342.0)
notes = {"D4": 293.66, "G4": 392.00, "C#8 above the keyboard": 4434.92, "B flat 4 under the pedal": 466.16}
failed = False
for name, freq in notes.items():
    level = loudest(freq)
    print(f"{name}: {level:.1f} (nobody's 342 Hz: {quiet:.1f})")
    if level < 5 * max(quiet, 0.01):
        failed = True
sys.exit(1 if failed else 0)
PY
echo ok
