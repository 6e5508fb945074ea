#!/usr/bin/env bash
# A piano run in the rows layout, played at the window's keys: the game in a
# window under Xvfb with SDL's disk audio driver, xdotool at the keyboard. The
# song plays C4 twelve times, then C6 eight times; the keyboard starts on C4
# (key 0), so the window of the rows layout starts there, and C6 (key 24) is
# out of its reach until X moves it up an octave. Misses cost no health, so
# every run reaches its results. The run that presses X before playing K
# scores (K plays C6), the run that does not scores nothing (K plays C5, which
# has no notes, and a score of 0 is no best to save); H sounds A5 (880 Hz) in
# the first and A4 (440 Hz) in the second, neither of them a note of the song.
set -u
build="$1"
fail() { echo "FAIL: $*" >&2; exit 1; }

if ! command -v xvfb-run >/dev/null || ! command -v xdotool >/dev/null; then
  fail "xvfb-run and xdotool are needed (scripts/install-deps installs them)"
fi

# One run inside the virtual display; `shift` is "x" to press X first, or "".
drive() {
  local save=$1 shift_key=$2
  mkdir -p "$save"
  # The grand piano's weak overtones keep the two pitches apart in the capture.
  printf 'keyboard_layout rows\nsound grand_piano\n' >"$save/settings.cfg"
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$save.raw" "$build/velorin" --assets "$work/assets" \
    --save-dir "$save" --mode piano 2>"$save.err" &
  local game=$! wid=""
  for _ in $(seq 100); do
    wid=$(xdotool search --name '^Velorin' 2>/dev/null | head -1)
    [ -n "$wid" ] && break
    sleep 0.1
  done
  [ -n "$wid" ] || { kill "$game"; echo "no window"; return 1; }
  xdotool windowfocus --sync "$wid" 2>/dev/null || true
  sleep 0.5
  xdotool mousemove --window "$wid" 640 322
  sleep 0.3
  for k in Return Return Return; do
    xdotool key --delay 0 "$k"
    sleep 0.3
  done
  sleep 1
  # K every 0.1 s until the run ends (X now and then, H every second), so each
  # C6 note meets a press within 50 ms of it; the song is over within 20 s.
  local saved=1 presses=$3
  for i in $(seq "$presses"); do
    if [ -s "$save/scores.cfg" ]; then saved=0; break; fi
    if [ -n "$shift_key" ] && [ $((i % 20)) = 1 ]; then xdotool key --delay 0 "$shift_key"; fi
    if [ $((i % 10)) = 5 ]; then xdotool key --delay 0 h; fi
    xdotool key --delay 0 k
    sleep 0.1
  done
  kill "$game" 2>/dev/null
  wait "$game" 2>/dev/null
  [ "$saved" = 0 ] || [ -z "$shift_key" ] || { echo "no score after the run"; return 1; }
}

if [ "${2:-}" = "--inside" ]; then
  work="$3"
  drive "$work/save-up" x 400 || exit 1
  drive "$work/save-stay" "" 200 || exit 1
  exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/assets/music"
# Misses cost no health here: the run ends on its results however it was played.
sed -e 's/^hp_miss .*/hp_miss 0/' -e 's/^hp_good .*/hp_good 0/' assets/game.cfg \
  >"$work/assets/game.cfg"
{
  printf '# Meta\ntitle Two octaves\n\n# Songs\n## main\ntempo 240\nlength 44\nlayer Lead\n\n'
  printf '# Layers\n## Lead\n'
  for beat in $(seq 0 2 22); do printf 'sine %s -9 0.5\n' "$beat"; done
  for beat in $(seq 24 2 38); do printf 'sine %s 15 0.5\n' "$beat"; done
} >"$work/assets/music/two_octaves.track"

xvfb-run -a -n "$((100 + $$ % 4000))" -s "-screen 0 1280x800x24" bash "$0" "$build" --inside "$work" >"$work/drive" 2>&1 ||
  fail "$(cat "$work/drive")"

# scores.cfg holds "{score} {song}#{mode}" lines.
score() { [ -f "$1/scores.cfg" ] && sed -n 's/^\([0-9][0-9]*\) .*$/\1/p' "$1/scores.cfg" | head -1; }
up=$(score "$work/save-up")
stay=$(score "$work/save-stay")
[ -n "$up" ] && [ "$up" -gt 0 ] || fail "with X pressed the C6 notes scored nothing: $(cat "$work/save-up/scores.cfg")"
[ -z "$stay" ] || [ "$stay" = 0 ] || fail "without X, K played C6 and scored $stay"

# The level of one pitch in the capture (float32 stereo at 48 kHz), against
# the level of a pitch between it and its neighbours.
python3 - "$work/save-up.raw" "$work/save-stay.raw" <<'PY' || fail "the H key's sound does not follow the window"
import math, struct, sys

def level(path, hz):
    data = open(path, "rb").read()
    n = len(data) // 8
    left = struct.unpack_from("<%df" % (2 * n), data)[0::2]
    w = 2 * math.pi * hz / 48000
    c = 2 * math.cos(w)
    best = 0.0
    block = 4800
    for start in range(0, n - block, block):
        s1 = s2 = 0.0
        for x in left[start:start + block]:
            s1, s2 = x + c * s1 - s2, s1
        best = max(best, math.sqrt(max(s1 * s1 + s2 * s2 - c * s1 * s2, 0.0)) / block)
    return best

up, stay = sys.argv[1], sys.argv[2]
a5_up, a4_up = level(up, 880.0), level(up, 440.0)
a5_stay, a4_stay = level(stay, 880.0), level(stay, 440.0)
print(f"up: A5 {a5_up:.4f} A4 {a4_up:.4f}; stay: A5 {a5_stay:.4f} A4 {a4_stay:.4f}")
sys.exit(0 if a5_up > 4 * a4_up and a4_stay > 4 * a5_stay and a5_up > 0.005 else 1)
PY
echo ok
