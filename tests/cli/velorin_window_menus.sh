#!/usr/bin/env bash
# The menus under a real pointer, wheel and keys (Xvfb and xdotool): a
# pointer resting on a title row as the window opens selects nothing; the song list
# stays put under a resting pointer and the wheel moves its cursor; holding
# Right flips a song's mode once and the choice is saved in modes.cfg; P
# resumes the run it paused (the pause menu then answers Escape again).
set -u
build="$1"
. "$(dirname "$0")/lib/window_run.sh"
game=""
fail() { echo "FAIL: $*" >&2; [ -f "$work/err" ] && sed 's/^/  game: /' "$work/err" >&2; exit 1; }

if ! command -v xvfb-run >/dev/null || ! command -v xdotool >/dev/null; then
  fail "xvfb-run and xdotool are needed (scripts/install-deps installs them)"
fi

# Twelve songs s00..s11 (listed before the short song of the work folder).
add_songs() {
  for i in $(seq -w 0 11); do
    sed "s/^title Short$/title Etude $i/" "$work/assets/music/short.track" >"$work/assets/music/s$i.track"
  done
}

drive() {
  add_songs
  # The pointer rests at the middle of the screen, over the title's Settings
  # row (300 + 46 reference pixels down, 46 high) of the window centred there.
  xdotool mousemove 640 400
  start_game || return 1
  xdotool windowfocus --sync "$wid" 2>/dev/null || true
  at() { xdotool mousemove --window "$wid" "$1" "$2"; sleep 0.15; }
  sleep 0.5
  at 641 361  # a jiggle on Settings
  # Play leads to the characters, where Left changes nothing that is saved;
  # on the settings screen it would lower the volume.
  press Return Left
  sleep 0.5
  if grep -q '^volume 0.950$' "$work/save/settings.cfg" 2>/dev/null; then
    echo "the resting pointer chose Settings"
    return 1
  fi
  press Return  # the first character: the song list

  # The fifth row of the list (215 + 4 x 46 reference pixels down), reached
  # from the first, then jiggled: the list scrolls once and stays.
  at 640 238
  at 640 422
  for x in 641 640 641 640; do at "$x" 422; done
  press Right
  saved modes.cfg 'piano s04.track' || return 1
  xdotool keydown Right
  sleep 1.2
  xdotool keyup Right
  sleep 0.3
  saved modes.cfg 'lanes s04.track' || { echo "(holding Right flipped more than once)"; return 1; }

  # Three notches down the list, then a jiggle.
  for _ in 1 2 3; do xdotool click 5; sleep 0.1; done
  at 641 422
  press Right
  saved modes.cfg 'piano s07.track' || return 1
  press Right  # back to lanes: P is a piano key in piano mode
  saved modes.cfg 'lanes s07.track' || return 1

  # A run of s07: P pauses and P resumes; after the count-in Escape pauses
  # again and the pause menu's Settings lower the volume.
  press Return
  sleep 3
  press p
  press p
  sleep 2
  press Escape
  press Down Down Return Left
  saved settings.cfg 'volume 0.950' || { echo "(P did not resume the run)"; return 1; }
  press Escape Down Return  # back to songs
  press Escape Escape       # characters, title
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
echo ok
