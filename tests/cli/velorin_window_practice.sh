#!/usr/bin/env bash
# A practice run in the window under Xvfb with SDL's disk audio: the songs
# screen's Tab opens the practice panel, the keys choose 75 %, bars 3 to 4 and
# a loop, the autopilot plays two passes and Escape ends it on the results.
# The captured sound must hold only the notes of bars 3 and 4, at their own
# pitches and at 75 % of their tempo, the count-in's four clicks between the
# passes, and no best score may be saved.
set -u
build="$1"
fail() { echo "FAIL: $*" >&2; exit 1; }

if ! command -v xvfb-run >/dev/null || ! command -v xdotool >/dev/null; then
  fail "xvfb-run and xdotool are needed (scripts/install-deps installs them)"
fi

drive() {
  local work=$1
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/out.raw" "$build/velorin" --assets "$work/assets" \
    --save-dir "$work/save" --autopilot 2>"$work/err" &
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
  # Play, the first character, then the panel: 75 %, From bar 3, To bar 4, Loop on, Start.
  for k in Return Return Tab Left Left Left Left Left Down Right Right Down Left Left Left Left \
    Down Right Down Down Return; do
    xdotool key --delay 0 "$k"
    sleep 0.2
  done
  # The lead-in and two passes of 8 s (5.3 s of music, 2.7 s of count-in).
  sleep 17
  xdotool key --delay 0 Escape
  sleep 1
  xdotool key --delay 0 F12
  sleep 1
  kill "$game" 2>/dev/null
  wait "$game" 2>/dev/null
  return 0
}

if [ "${2:-}" = "--inside" ]; then
  drive "$3"
  exit $?
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/assets/music" "$work/save"
# Eight bars at 120 bpm; bar n plays four half-beat notes at pitch 2 (n - 1).
{
  printf '# Meta\ntitle Bars\n\n# Songs\n## main\ntempo 120\nlength 32\nlayer Lead\n\n# Layers\n## Lead\n'
  for bar in 0 1 2 3 4 5 6 7; do
    for beat in 0 1 2 3; do echo "sine $((bar * 4 + beat)) $((bar * 2)) 0.5"; done
  done
} >"$work/assets/music/bars.track"

xvfb-run -a -n "$((100 + $$ % 4000))" -s "-screen 0 1280x800x24" bash "$0" "$build" --inside "$work" \
  >"$work/drive" 2>&1 || fail "$(cat "$work/drive")"
[ -s "$work/out.raw" ] || fail "no sound captured"
ls "$work/save/screenshots/"*.png >/dev/null 2>&1 || fail "no screenshot of the results"
[ -s "$work/save/scores.cfg" ] && fail "a practice run saved a score: $(cat "$work/save/scores.cfg")"

python3 - "$work/out.raw" <<'PY' || fail "the captured sound"
import array, math, sys
a = array.array('f')
a.frombytes(open(sys.argv[1], 'rb').read())
left, rate, hop = a[0::2], 48000, 480
level = [math.sqrt(sum(x * x for x in left[i:i + hop:4]) / (hop / 4))
         for i in range(0, len(left) - hop, hop)]
sounds, start = [], None
for k, r in enumerate(level + [0]):
    if r > 0.01 and start is None: start = k
    if r <= 0.01 and start is not None: sounds.append((start, k)); start = None
def pitch(s, e):
    a0, a1 = (s + (e - s) // 5) * hop, (e - (e - s) // 5) * hop
    ups = [i + -left[i] / (left[i + 1] - left[i]) for i in range(a0, a1) if left[i] <= 0 < left[i + 1]]
    return 12 * math.log2((len(ups) - 1) * rate / (ups[-1] - ups[0]) / 440)
# The notes last a third of a second (half a beat at 90 bpm); menu cues and
# count-in clicks are far shorter.
notes = [(s / 100, pitch(s, e)) for s, e in sounds if (e - s) > 25]
assert len(notes) >= 12, f"only {len(notes)} notes heard"
steps = [round(p, 2) for _, p in notes]
assert set(steps) <= {4.0, 6.0}, f"pitches {steps}"
assert steps[:8] == [4.0] * 4 + [6.0] * 4 and steps[8:12] == [4.0] * 4, f"pitches {steps}"
gaps = [b[0] - a[0] for a, b in zip(notes, notes[1:])]
for g in gaps[:7] + gaps[8:11]:
    assert abs(g - 2 / 3) < 0.03, f"gaps {gaps}"
# Between the passes: the bar's rest, then four clicks a beat apart before bar 3 again.
clicks = [s / 100 for s, e in sounds if (e - s) <= 10 and notes[7][0] < s / 100 < notes[8][0]]
assert len(clicks) == 4, f"clicks {clicks}"
print("ok", len(notes), "notes")
PY
echo ok
