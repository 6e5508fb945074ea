#!/usr/bin/env bash
# Live capture in the window under Xvfb: Ctrl+R starts a recording, Ctrl+R a
# second later stops it, F12 takes a screenshot; the save directory then holds
# "videos/velorin-{stamp}.mp4" (one H.264 track of the window's size and one
# AAC track) and "screenshots/velorin-{stamp}.png" of the window's size.
set -u
build="$1"
. "$(dirname "$0")/lib/window_run.sh"
fail() { echo "FAIL: $*" >&2; [ -f "$work/err" ] && sed 's/^/  game: /' "$work/err" >&2; exit 1; }

if ! command -v xvfb-run >/dev/null || ! command -v xdotool >/dev/null; then
  fail "xvfb-run and xdotool are needed (scripts/install-deps installs them)"
fi

drive() {
  start_game || return 1
  xdotool mousemove 0 0
  sleep 0.5
  xdotool key --delay 0 ctrl+r
  sleep 1.5
  xdotool key --delay 0 ctrl+r
  sleep 0.3
  xdotool key --delay 0 F12
  for _ in $(seq 100); do
    ls "$work"/save/videos/velorin-*.mp4 "$work"/save/screenshots/velorin-*.png >/dev/null 2>&1 && break
    sleep 0.1
  done
  sleep 0.5
  kill "$game"
  wait "$game" 2>/dev/null
  return 0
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
clip=$(ls "$work"/save/videos/velorin-*.mp4 2>/dev/null | head -1)
shot=$(ls "$work"/save/screenshots/velorin-*.png 2>/dev/null | head -1)
[ -n "$clip" ] || fail "no clip in $(ls -R "$work/save")"
[ -n "$shot" ] || fail "no screenshot in $(ls -R "$work/save")"
basename "$clip" | grep -Eq '^velorin-[0-9]+\.mp4$' || fail "clip name $clip"
basename "$shot" | grep -Eq '^velorin-[0-9]+\.png$' || fail "screenshot name $shot"
[ "$(ffprobe -v error -select_streams v:0 -show_entries stream=codec_name,width,height -of csv=p=0 "$clip")" = "h264,1280,720" ] ||
  fail "clip video: $(ffprobe -v error -show_streams "$clip" | grep -E 'codec_name|width|height')"
[ "$(ffprobe -v error -select_streams a:0 -show_entries stream=codec_name -of csv=p=0 "$clip")" = "aac" ] ||
  fail "clip audio"
frames=$(ffprobe -v error -select_streams v:0 -show_entries stream=nb_frames -of csv=p=0 "$clip")
[ "$frames" -ge 5 ] || fail "only $frames frames in a recording of about 1.5 s"
ffmpeg -v error -i "$clip" -f null - 2>"$work/decode" || fail "the clip does not decode"
[ -s "$work/decode" ] && fail "decoder errors: $(cat "$work/decode")"
[ "$(ffprobe -v error -show_entries stream=width,height -of csv=s=x:p=0 "$shot")" = "1280x720" ] || fail "screenshot size"
echo ok
