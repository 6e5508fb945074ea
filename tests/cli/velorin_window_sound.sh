#!/usr/bin/env bash
# Runs with sound reach their results: the game in a window under Xvfb with
# SDL's disk audio driver (a real audio clock, paced like a device) and the
# autopilot at the keys, over a short song whose last note's end pad lies past
# the music, a song with a looping layer and a recording, each in lanes and
# in piano mode. Every run must end on the results screen and save its score.
set -u
build="$1"
fail() { echo "FAIL: $*" >&2; exit 1; }

if ! command -v xvfb-run >/dev/null || ! command -v xdotool >/dev/null; then
  fail "xvfb-run and xdotool are needed (scripts/install-deps installs them)"
fi

# One run inside the virtual display: the game on assets with one song, the
# title's Play, the first character, the first song; waits for the score.
drive() {
  local assets=$1 save=$2 mode=$3
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$save.raw" "$build/velorin" --assets "$assets" \
    --save-dir "$save" --autopilot --mode "$mode" 2>"$save.err" &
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
    [ -s "$save/scores.cfg" ] && { saved=0; break; }
    sleep 0.1
  done
  kill "$game" 2>/dev/null
  wait "$game" 2>/dev/null
  [ "$saved" = 0 ] || { echo "$mode run of $(ls "$assets/music"): no score after 30 s"; return 1; }
}

if [ "${2:-}" = "--inside" ]; then
  work="$3"
  for song in "$work"/songs/*; do
    name=$(basename "$song")
    for mode in lanes piano; do
      mkdir -p "$work/assets-$name/music"
      cp "$song" "$work/assets-$name/music/"
      drive "$work/assets-$name" "$work/save-$name-$mode" "$mode" || exit 1
    done
  done
  exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/songs"
# Four seconds of music; the last note at 3 s is judged until 4.5 s.
cat >"$work/songs/past_the_music.track" <<'TRACK'
# Meta
title Past the music

# Songs
## main
tempo 60
length 4
layer Lead

# Layers
## Lead
sine 0 0 1
sine 1 4 1
sine 2 7 1
sine 3 12 0.5
TRACK
# A two-beat loop over eight beats, its notes ending before the loop's end.
cat >"$work/songs/looping.track" <<'TRACK'
# Meta
title Looping

# Songs
## main
tempo 120
length 8
layer Lead

# Layers
## Lead
@loop 2
sine 0 0 0.5
sine 1 7 0.25
TRACK
# A recording: the first song rendered into a WAV file.
"$build/velorin-track" render "$work/songs/past_the_music.track" -o "$work/recording.wav" \
  2>"$work/err" || fail "render: $(cat "$work/err")"
mv "$work/recording.wav" "$work/songs/recording.wav"

xvfb-run -a -n "$((100 + $$ % 4000))" -s "-screen 0 1280x800x24" bash "$0" "$build" --inside "$work" >"$work/drive" 2>&1 ||
  fail "$(cat "$work/drive")"
for save in "$work"/save-*; do
  [ -d "$save" ] || continue
  grep -q . "$save/scores.cfg" || fail "$(basename "$save"): no score saved"
done
echo ok
