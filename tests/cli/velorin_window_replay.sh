#!/usr/bin/env bash
# A run played in a window keeps its replay, and the replay reproduces it: the
# game under Xvfb with SDL's disk audio driver (a real audio clock) plays a
# short lanes song with keys sent by xdotool; its results leave
# replays/run-*.replay and a best-*.replay in the save folder, and
# `velorin-track replay` of that file prints the score that scores.cfg holds.
# "Watch replay" on the results then plays it back in the window with REPLAY
# in the heads-up display (kept as test-pictures/window_replay.png) and ends
# on the same results.
set -u
build="$1"
fail() { echo "FAIL: $*" >&2; exit 1; }

if ! command -v xvfb-run >/dev/null || ! command -v xdotool >/dev/null; then
  fail "xvfb-run and xdotool are needed (scripts/install-deps installs them)"
fi

# Waits up to $1 tenths of a second for a file matching the pattern $2.
wait_for() {
  local tries=$1 pattern=$2 found=""
  for _ in $(seq "$tries"); do
    found=$(ls $pattern 2>/dev/null | head -1)
    [ -n "$found" ] && { echo "$found"; return 0; }
    sleep 0.1
  done
  return 1
}

drive() {
  local save="$work/save"
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.raw" "$build/velorin" --assets "$work/assets" \
    --save-dir "$save" --mode lanes 2>"$work/err" &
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
  # The lanes, one after another, a press every eighth of a second and held
  # briefly, over the whole song (its notes are half a second apart).
  local keys=(d f j k)
  for i in $(seq 0 95); do
    local k=${keys[$((i % 4))]}
    xdotool keydown "$k"
    sleep 0.05
    xdotool keyup "$k"
    sleep 0.075
    ls "$save"/replays/run-*.replay >/dev/null 2>&1 && break
  done
  wait_for 300 "$save/replays/run-*.replay" >/dev/null || {
    kill "$game"; echo "no replay saved"; return 1; }
  sleep 1
  # Watch replay (the row after Play again).
  xdotool mousemove --window "$wid" 5 5
  xdotool key --delay 0 Down
  sleep 0.3
  xdotool key --delay 0 Return
  sleep 5
  xdotool key --delay 0 F12
  local shot
  shot=$(wait_for 50 "$save/screenshots/*.png") || { kill "$game"; echo "no screenshot"; return 1; }
  cp "$shot" "$work/watching.png"
  # The replay ends on its results: the screenshot of them follows.
  sleep 10
  xdotool key --delay 0 F12
  sleep 1
  kill "$game" 2>/dev/null
  wait "$game" 2>/dev/null
  ls "$save"/screenshots/*.png | sort | tail -1 >"$work/last_shot"
  return 0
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
cp "$work/watching.png" "$build/test-pictures/window_replay.png"

run=$(ls "$work"/save/replays/run-*.replay | head -1)
[ "$(ls "$work"/save/replays/run-*.replay | wc -l)" = 1 ] || fail "watching saved a run of its own"
[ -f "$work/save/replays/best-timing.track-lanes-normal.replay" ] || fail "no best replay: $(ls "$work/save/replays")"
head -1 "$run" | grep -qx 'replay 1' || fail "$run: $(head -3 "$run")"
grep -q '^press [0-3] ' "$run" || fail "no presses recorded: $(cat "$run")"
grep -q '^release [0-3] ' "$run" || fail "no releases recorded"

out=$("$build/velorin-track" replay "$run" --assets "$work/assets") || fail "velorin-track replay: $out"
score=$(printf '%s\n' "$out" | sed -n 's/^score //p')
scores=$(cat "$work/save/scores.cfg" 2>/dev/null)
[ "$scores" = "$score timing.track" ] || fail "scores.cfg says '$scores', the replay scores $score: $out"
grep -qx "score $score" "$run" || fail "the replay's own score line differs from $score"
printf '%s\n' "$out" | grep -qx 'title Timing' || fail "$out"
printf '%s\n' "$out" | grep -qx 'failed no' || fail "$out"

# A changed song is refused.
touch -d '2001-01-01' "$work/assets/music/timing.track"
if err=$("$build/velorin-track" replay "$run" --assets "$work/assets" 2>&1); then
  fail "a changed song was replayed: $err"
fi
[ "$err" = "$run: the song has changed since this replay was made" ] || fail "$err"
echo ok
