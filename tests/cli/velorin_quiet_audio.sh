#!/usr/bin/env bash
# The windowed game on SDL's default audio driver: on a machine without a
# sound card, ALSA's own error lines must not reach the terminal (the game
# plays silently and says nothing of it).
set -u
build="$1"
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v xvfb-run >/dev/null || fail "xvfb-run is needed (scripts/install-deps installs it)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/assets/music"
cat >"$work/run.sh" <<RUN
unset SDL_AUDIODRIVER
"$build/velorin" --assets "$work/assets" --save-dir "$work/save" 2>"$work/err" &
game=\$!
sleep 2
kill "\$game"
wait "\$game"
RUN
xvfb-run -a -n "$((100 + $$ % 4000))" -s "-screen 0 1280x800x24" bash "$work/run.sh"
if grep -q "ALSA lib" "$work/err"; then fail "ALSA printed: $(head -3 "$work/err")"; fi
echo ok
