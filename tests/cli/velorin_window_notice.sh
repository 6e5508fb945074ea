#!/usr/bin/env bash
# A notice shows on the window itself, not only in its title: under Xvfb,
# F12 saves a screenshot and its "Saved …" notice appears as a banner at the
# top of the window (read back from the display with ffmpeg's x11grab), then
# goes again after its 3 s; the screenshot itself holds no banner.
set -u
build="$1"
. "$(dirname "$0")/lib/window_run.sh"
game=""
fail() { echo "FAIL: $*" >&2; [ -f "$work/err" ] && sed 's/^/  game: /' "$work/err" >&2; exit 1; }

if ! command -v xvfb-run >/dev/null || ! command -v xdotool >/dev/null || ! command -v ffmpeg >/dev/null; then
  fail "xvfb-run, xdotool and ffmpeg are needed (scripts/install-deps installs them)"
fi

# The mean difference of two grabs over the banner's place (the window's top
# centre), 0 to 255.
banner_change() {
  python3 - "$1" "$2" "$3" <<'PY'
import sys
a = open(sys.argv[1], "rb").read(); b = open(sys.argv[2], "rb").read()
x0, y0, w = (int(v) for v in sys.argv[3].split(","))
total = count = 0
for y in range(y0, y0 + 60):
    for x in range(x0 + 400, x0 + 880):
        i = (y * w + x) * 3
        total += sum(abs(a[i + k] - b[i + k]) for k in range(3)); count += 3
print(total / count)
PY
}

drive() {
  xdotool mousemove 0 0
  start_game || return 1
  xdotool windowfocus --sync "$wid" 2>/dev/null || true
  sleep 1
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  grab() { ffmpeg -v error -f x11grab -video_size 1280x800 -i "$DISPLAY" -frames:v 1 -f rawvideo -pix_fmt rgb24 -y "$1"; }
  grab "$work/before.rgb" || { echo "no grab"; return 1; }
  xdotool key --delay 0 F12
  sleep 0.8
  grab "$work/shown.rgb"
  sleep 4
  grab "$work/gone.rgb"
  kill "$game"
  wait "$game" 2>/dev/null
  shown=$(banner_change "$work/before.rgb" "$work/shown.rgb" "$X,$Y,1280")
  gone=$(banner_change "$work/before.rgb" "$work/gone.rgb" "$X,$Y,1280")
  echo "change shown $shown gone $gone"
  awk -v s="$shown" -v g="$gone" 'BEGIN {exit !(s > 8 && g < s / 4)}' ||
    { echo "no banner came and went (mean change $shown while shown, $gone after)"; return 1; }
}
if [ "${2:-}" = "--inside" ]; then
  work="$3"
  drive
  exit $?
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
run_in_display "$0" "$build" || fail "$(cat "$work/drive")"
shot=$(ls "$work/save/screenshots/"*.png 2>/dev/null | head -1)
[ -n "$shot" ] || fail "F12 saved no screenshot: $(cat "$work/drive")"
echo ok
