#!/usr/bin/env bash
# A run with sound reaches its results with their timing: the game in a window
# under Xvfb with SDL's disk audio driver (a real audio clock) and the
# autopilot at the keys plays a short lanes song to its results; F12 then
# takes a screenshot of the results (kept as test-pictures/window_results.png
# in the build folder, to be looked at). scores.cfg holds the best in its
# "{score} {key}" line and accuracy.cfg the accuracy beside it.
set -u
build="$1"
fail() { echo "FAIL: $*" >&2; exit 1; }

if ! command -v xvfb-run >/dev/null || ! command -v xdotool >/dev/null; then
  fail "xvfb-run and xdotool are needed (scripts/install-deps installs them)"
fi

drive() {
  local save="$work/save"
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.raw" "$build/velorin" --assets "$work/assets" \
    --save-dir "$save" --autopilot --mode lanes 2>"$work/err" &
  local game=$! wid=""
  for _ in $(seq 100); do
    wid=$(xdotool search --name '^Velorin' 2>/dev/null | head -1)
    [ -n "$wid" ] && break
    sleep 0.1
  done
  [ -n "$wid" ] || { kill "$game"; echo "no window"; return 1; }
  xdotool windowfocus --sync "$wid" 2>/dev/null || true
  sleep 0.5
  # The pointer rests on Play, so no other row takes the cursor.
  xdotool mousemove --window "$wid" 640 322
  sleep 0.3
  for k in Return Return Return; do
    xdotool key --delay 0 "$k"
    sleep 0.3
  done
  local saved=1
  for _ in $(seq 300); do
    [ -s "$save/accuracy.cfg" ] && { saved=0; break; }
    sleep 0.1
  done
  [ "$saved" = 0 ] || { kill "$game"; echo "no accuracy saved after 30 s"; return 1; }
  sleep 1  # the results screen's first frames
  xdotool key --delay 0 F12
  local shot=""
  for _ in $(seq 50); do
    shot=$(ls "$save"/screenshots/*.png 2>/dev/null | head -1)
    [ -n "$shot" ] && break
    sleep 0.1
  done
  kill "$game" 2>/dev/null
  wait "$game" 2>/dev/null
  [ -n "$shot" ] || { echo "no screenshot of the results"; return 1; }
  cp "$shot" "$work/results.png"
}

if [ "${2:-}" = "--inside" ]; then
  work="$3"
  drive
  exit $?
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/assets/music"
# Sixteen notes over eight seconds.
{
  printf '# Meta\ntitle Timing\n\n# Songs\n## main\ntempo 120\nlength 17\nlayer Lead\n\n# Layers\n## Lead\n'
  for i in $(seq 0 15); do printf 'sine %d %d 0.5\n' "$i" $(( (i * 5) % 12 )); done
} >"$work/assets/music/timing.track"

xvfb-run -a -n "$((100 + $$ % 4000))" -s "-screen 0 1280x800x24" bash "$0" "$build" --inside "$work" >"$work/drive" 2>&1 ||
  fail "$(cat "$work/drive") $(cat "$work/err" 2>/dev/null)"
mkdir -p "$build/test-pictures"
cp "$work/results.png" "$build/test-pictures/window_results.png"

scores=$(cat "$work/save/scores.cfg")
accuracy=$(cat "$work/save/accuracy.cfg")
# The scores line as every version writes it, the accuracy beside it in its own file.
printf '%s\n' "$scores" | grep -Eqx '[0-9]+ timing\.track' || fail "scores.cfg: $scores"
score=${scores%% *}
printf '%s\n' "$accuracy" | grep -Eqx "[0-9]{1,3}\.[0-9]{2} $score timing\.track" ||
  fail "accuracy.cfg: $accuracy (scores.cfg: $scores)"
# The music was heard: the captured sound (float32 stereo) is not silent.
peak=$(python3 -c '
import array, sys
samples = array.array("f")
with open(sys.argv[1], "rb") as f:
    data = f.read()
samples.frombytes(data[: len(data) // 4 * 4])
print(max((abs(x) for x in samples), default=0.0))
' "$work/sound.raw")
python3 -c 'import sys; sys.exit(0 if float(sys.argv[1]) > 0.01 else 1)' "$peak" ||
  fail "the run was silent (peak $peak)"
echo ok
