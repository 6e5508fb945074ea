#!/usr/bin/env bash
# Key rebinding in a real window (Xvfb, xdotool, SDL's disk audio driver): the
# settings' Keys row opens the key bindings screen, where Enter and a key
# rebind each lane (A, S, L and ;) and the choice is saved at once; F12 takes a
# screenshot of the screen; a run is then played with the new keys only and
# reaches its results without a miss, with the song heard on the audio clock.
set -u
build="$1"
. "$(dirname "$0")/lib/window_run.sh"
game=""
fail() { echo "FAIL: $*" >&2; [ -f "$work/err" ] && sed 's/^/  game: /' "$work/err" >&2; exit 1; }

if ! command -v xvfb-run >/dev/null || ! command -v xdotool >/dev/null; then
  fail "xvfb-run and xdotool are needed (scripts/install-deps installs them)"
fi

drive() {
  # Six notes a second apart over the four lanes.
  cat >"$work/assets/music/short.track" <<'TRACK'
# Meta
title Short

# Songs
## main
tempo 60
length 8
layer Lead

# Layers
## Lead
sine 0 0 0.5
sine 1 4 0.5
sine 2 7 0.5
sine 3 12 0.5
sine 4 7 0.5
sine 5 4 0.5
TRACK
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw" "$build/velorin" --assets "$work/assets" \
    --save-dir "$work/save" 2>"$work/err" &
  game=$!
  trap 'kill "$game" 2>/dev/null' EXIT
  wid=""
  for _ in $(seq 100); do
    wid=$(xdotool search --name '^Velorin' 2>/dev/null | head -1)
    [ -n "$wid" ] && break
    sleep 0.1
  done
  [ -n "$wid" ] || { echo "no window"; return 1; }
  xdotool windowfocus --sync "$wid" 2>/dev/null || true
  sleep 0.5

  # Title: Settings; Up twice wraps round to the Keys row, above Back.
  press Down Return Up Up Return
  press Return a Down Return s Down Return l Down Return semicolon
  saved settings.cfg 'lane_keys KeyA KeyS KeyL Semicolon' || return 1
  # Escape while waiting gives up the wait and keeps the key.
  press Down Return Escape
  saved settings.cfg 'pause_key Escape' || return 1
  press F12
  for _ in $(seq 30); do
    ls "$work/save/screenshots/"*.png >/dev/null 2>&1 && break
    sleep 0.1
  done
  ls "$work/save/screenshots/"*.png >/dev/null 2>&1 || { echo "no screenshot"; return 1; }
  cp "$work/save/screenshots/"*.png "$work/keys-screen.png"

  # Settings, the title (on its Settings row), then Play, the first
  # character, the song. The run
  # is played on the new keys only, pressed together every 60 ms: each note
  # is judged at the first press in its window.
  press Escape Escape Up Return Return Return
  for _ in $(seq 600); do
    [ -s "$work/save/scores.cfg" ] && break
    xdotool key --delay 0 a s l semicolon
    sleep 0.06
  done
  [ -s "$work/save/scores.cfg" ] || { echo "no results after the run"; return 1; }
  local score
  score=$(cut -d' ' -f1 "$work/save/scores.cfg")
  # Six notes, none missed: at least six Goods' worth of the 10,000,000.
  [ "$score" -ge 4000000 ] || { echo "score $score: the new keys did not play"; return 1; }
  kill "$game" 2>/dev/null
  wait "$game" 2>/dev/null
  # The song was heard: float32 stereo with a clear level.
  python3 - "$work/audio.raw" <<'PY' || return 1
import array, sys
samples = array.array("f")
with open(sys.argv[1], "rb") as f:
    samples.frombytes(f.read())
peak = max((abs(s) for s in samples), default=0.0)
if peak < 0.05:
    sys.exit(f"the run was silent (peak {peak:.4f} over {len(samples)} samples)")
PY
}

if [ "${2:-}" = "--inside" ]; then
  work="$3"
  drive
  exit $?
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
run_in_display "$0" "$build" || fail "$(cat "$work/drive")"
[ -n "${VELORIN_KEEP_SHOTS:-}" ] && cp "$work/keys-screen.png" "$VELORIN_KEEP_SHOTS/"
echo ok
