# Sourced by the window tests. `run_in_display BUILD` runs the sourcing script
# again inside a virtual display (as `SCRIPT BUILD --inside WORK`, which calls
# its own `drive` there) over a work folder with assets of one short song and
# no character pictures, so an unoptimised build renders and draws quickly too.
# `start_game` starts the game on those assets and waits for its window;
# `press`, `saved` and `quit_game` drive it and wait on what it saves.

run_in_display() {
  local script=$1 build=$2
  mkdir -p "$work/assets/music"
  cat >"$work/assets/music/short.track" <<'TRACK'
# Meta
title Short

# Songs
## main
tempo 120
length 64
layer Lead

# Layers
## Lead
sine 0 0 1
sine 8 4 1
sine 16 7 1
sine 24 12 1
sine 32 7 1
sine 40 4 1
TRACK
  # Window tests run side by side: each looks for a free display from a number
  # of its own, so that two never race for the same one.
  xvfb-run -a -n "$((100 + $$ % 4000))" -s "-screen 0 1280x800x24" bash "$script" "$build" --inside "$work" >"$work/drive" 2>&1
}

# Sets `game` (the process) and `wid` (its window); fails after 10 s. With a
# file name, the game plays its sound into that file (SDL's disk driver, a
# real audio clock paced like a device), else into nothing.
start_game() {
  local driver=dummy
  [ -n "${1:-}" ] && driver=disk
  SDL_AUDIODRIVER=$driver SDL_DISKAUDIOFILE="${1:-}" "$build/velorin" --assets "$work/assets" \
    --save-dir "$work/save" 2>"$work/err" &
  game=$!
  trap 'kill "$game" 2>/dev/null' EXIT
  wid=""
  for _ in $(seq 100); do
    wid=$(xdotool search --name '^Velorin' 2>/dev/null | head -1)
    [ -n "$wid" ] && return 0
    sleep 0.1
  done
  echo "no window"
  return 1
}

# Types each key, a quarter second apart.
press() {
  for k in "$@"; do
    xdotool key --delay 0 "$k"
    sleep 0.25
  done
}

# Waits up to 3 s for a line in a file of the save folder.
saved() {
  for _ in $(seq 30); do
    grep -qx "$2" "$work/save/$1" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "$1: wanted '$2', holds: $(cat "$work/save/$1" 2>/dev/null)"
  return 1
}

# From the title: Quit, then waits up to 5 s for the game to end well.
quit_game() {
  press Down Down Return
  for _ in $(seq 50); do
    kill -0 "$game" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$game" 2>/dev/null; then echo "the game did not quit"; return 1; fi
  wait "$game" || { echo "exit status $?"; return 1; }
}
