#!/usr/bin/env bash
# The game in a window under Xvfb, driven by synthetic keys: from the title
# through the character and song choice into a run, pause, the settings
# (volume down one step), back out to the title and Quit; settings.cfg then
# holds the new volume. F11 twice flips the saved fullscreen setting twice,
# the window covering the screen and coming back.
set -u
build="$1"
. "$(dirname "$0")/lib/window_run.sh"
game=""
fail() { echo "FAIL: $*" >&2; [ -f "$work/err" ] && sed 's/^/  game: /' "$work/err" >&2; exit 1; }

if ! command -v xvfb-run >/dev/null || ! command -v xdotool >/dev/null; then
  fail "xvfb-run and xdotool are needed (scripts/install-deps installs them)"
fi

# Runs inside the virtual display: the script again, with the work folder.
drive() {
  # The pointer off the window: a row under it would take the cursor.
  xdotool mousemove 0 0
  start_game || return 1
  xdotool windowfocus --sync "$wid" 2>/dev/null || true
  sleep 0.5  # the first frames
  press F11
  saved settings.cfg 'fullscreen true' || { echo "F11 did not save fullscreen"; return 1; }
  # No window manager runs here: the window covers the whole screen by
  # itself (at once, not after SDL's wait for a manager), and leaves it again.
  geometry=$(xdotool getwindowgeometry "$wid" | grep Geometry)
  case "$geometry" in *1280x800*) ;; *) echo "fullscreen does not cover the screen: $geometry"; return 1;; esac
  press F11
  saved settings.cfg 'fullscreen false' || { echo "the second F11 did not save"; return 1; }
  geometry=$(xdotool getwindowgeometry "$wid" | grep Geometry)
  case "$geometry" in *1280x720*) ;; *) echo "the window did not come back: $geometry"; return 1;; esac
  # Leaving fullscreen may have left the pointer over the Settings row, which
  # then took the cursor: point at Play, then move off the window.
  xdotool mousemove --window "$wid" 640 320
  sleep 0.2
  xdotool mousemove 0 0
  sleep 0.2
  press Return Return Return  # Play, the first character, the first song
  sleep 3
  press Escape                # pause
  press Down Down Return      # Settings
  press Left                  # volume 1.0 -> 0.95, saved at once
  press Escape                # back to the pause menu
  press Down Return           # Back to songs
  press Escape Escape         # characters, title
  quit_game
}
if [ "${2:-}" = "--inside" ]; then
  work="$3"
  drive
  exit $?
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
run_in_display "$0" "$build" ||
  fail "$(cat "$work/drive")"
awk '$1 == "volume" && $2 == 0.95 {found = 1} END {exit !found}' "$work/save/settings.cfg" ||
  fail "settings: $(cat "$work/save/settings.cfg")"
grep -qx 'fullscreen false' "$work/save/settings.cfg" || fail "fullscreen: $(cat "$work/save/settings.cfg")"
echo ok
