#!/usr/bin/env bash
# `velorin --record DIR --replay FILE` renders a replay into "DIR/{song}
# {date}.mp4" with the run's sound: an H.264 track and an AAC track as long as
# the run (within a frame of each other), silent through the lead-in and
# sounding after it. A piano run of a song whose only layer is the melody
# sounds through its keys alone, so its sound proves the key sounds are mixed
# in. Bad options fail as they fail --record.
set -u
build="$1"
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v ffprobe >/dev/null && command -v ffmpeg >/dev/null || fail "ffmpeg and ffprobe are needed"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/assets/music"
cp assets/game.cfg "$work/assets/"
{
  printf '# Meta\ntitle Timing\n\n# Songs\n## main\ntempo 120\nlength 17\nlayer Lead\n\n# Layers\n## Lead\n'
  for i in $(seq 0 15); do printf 'sine %d %d 0.5\n' "$i" $(( (i * 5) % 12 )); done
} >"$work/assets/music/timing.track"

# The RMS level of a stretch of the clip's sound, decoded to 48 kHz stereo floats.
level() {
  ffmpeg -v error -ss "$2" -t "$3" -i "$1" -f f32le -ac 2 -ar 48000 - | python3 -c '
import array, math, sys
a = array.array("f"); a.frombytes(sys.stdin.buffer.read())
print(math.sqrt(sum(x * x for x in a) / max(len(a), 1)))'
}
above() { python3 -c 'import sys; sys.exit(0 if float(sys.argv[1]) > float(sys.argv[2]) else 1)' "$1" "$2"; }

for mode in lanes piano; do
  replay="$work/$mode.replay"
  "$build/velorin-track" autoplay "$work/assets/music/timing.track" --mode "$mode" \
    --assets "$work/assets" --save-replay "$replay" >/dev/null || fail "autoplay $mode"
  date=$(sed -n 's/^date //p' "$replay")
  clip="$work/clips/timing $date.mp4"
  "$build/velorin" --assets "$work/assets" --record "$work/clips" --replay "$replay" 2>"$work/err" ||
    fail "$mode: $(cat "$work/err")"
  grep -qxF "Saved $clip" "$work/err" || fail "$mode: $(cat "$work/err")"
  [ -f "$clip" ] || fail "no $clip"

  streams=$(ffprobe -v error -show_entries stream=codec_name -of csv=p=0 "$clip" | tr '\n' ' ')
  [ "$streams" = "h264 aac " ] || fail "$mode streams: $streams"
  video=$(ffprobe -v error -select_streams v:0 -show_entries stream=duration -of csv=p=0 "$clip")
  audio=$(ffprobe -v error -select_streams a:0 -show_entries stream=duration -of csv=p=0 "$clip")
  size=$(ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=s=x:p=0 "$clip")
  [ "$size" = "1280x720" ] || fail "$mode size $size"
  # The run's length: its lead-in, then the song to the last step of the replay.
  last=$(sed -n 's/^at //p' "$replay" | tail -1)
  python3 - "$video" "$audio" "$last" <<'PY' || fail "$mode: video $video s, audio $audio s, last step $last s"
import sys
video, audio, last = map(float, sys.argv[1:])
frame = 1 / 30
assert abs(video - audio) <= frame + 0.025, "sound and picture differ"  # an AAC frame of padding
assert abs(video - (last + 2.5)) <= 0.25, "not the run's length"
PY
  ffmpeg -v error -i "$clip" -f null - 2>"$work/decode" || fail "decoding failed: $(cat "$work/decode")"
  [ -s "$work/decode" ] && fail "decoder complaints: $(cat "$work/decode")"
  quiet=$(level "$clip" 0 2)
  loud=$(level "$clip" 3 4)
  above 0.001 "$quiet" || fail "$mode: the lead-in is not silent ($quiet)"
  above "$loud" 0.02 || fail "$mode: the run is silent ($loud)"
  if [ "$mode" = piano ]; then
    # Only the keys sound: the first one is heard within a frame of its press.
    first=$(sed -n 's/^down [0-9]* //p' "$replay" | head -1)
    ffmpeg -v error -i "$clip" -f f32le -ac 1 -ar 48000 "$work/mono.raw"
    python3 - "$work/mono.raw" "$first" <<'PY' || fail "the first key is not heard at its press ($first s)"
import array, sys
a = array.array("f"); a.frombytes(open(sys.argv[1], "rb").read())
onset = next(i for i, x in enumerate(a) if abs(x) > 0.01) / 48000
pressed = 2.5 + float(sys.argv[2])
print(onset, pressed)
assert abs(onset - pressed) <= 1 / 30
PY
  fi
  # A picture of the run: many colours, not a blank frame.
  colours=$(ffmpeg -v error -ss 4 -i "$clip" -frames:v 1 -f rawvideo -pix_fmt rgb24 - |
    python3 -c 'import sys; d = sys.stdin.buffer.read(); print(len({d[i:i+3] for i in range(0, len(d), 3)}))')
  [ "$colours" -gt 50 ] || fail "$mode: a blank picture ($colours colours)"
done

# The options of --record fail the same way with a replay.
for bad in "--fps 7" "--size 3x0"; do
  "$build/velorin" --record "$work/x" $bad 2>"$work/plain" && fail "--record $bad succeeded"
  "$build/velorin" --record "$work/x" --replay "$work/lanes.replay" $bad 2>"$work/with" &&
    fail "--replay $bad succeeded"
  cmp -s "$work/plain" "$work/with" || fail "$bad: '$(cat "$work/plain")' and '$(cat "$work/with")'"
done
"$build/velorin" --replay "$work/lanes.replay" 2>"$work/err" && fail "--replay without --record"
[ "$(cat "$work/err")" = "--replay is recorded with --record DIR" ] || fail "$(cat "$work/err")"
printf 'replay 1\nsong x\n' >"$work/bad.replay"
"$build/velorin" --record "$work/x" --replay "$work/bad.replay" 2>"$work/err" && fail "a bad replay"
[ "$(cat "$work/err")" = "$work/bad.replay: no \"events\" line" ] || fail "$(cat "$work/err")"
echo ok
