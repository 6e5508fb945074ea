#!/usr/bin/env bash
# Headless pictures from the command line: a PNG of every screen at two sizes,
# and a 2-second clip with one H.264 track of the asked size and frame count
# and one AAC track of its length, which ffmpeg decodes without an error.
set -u
game="$1/velorin"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# "WIDTHxHEIGHT" of a picture or of a clip's video track.
size_of() { ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=s=x:p=0 "$1"; }

for size in 1280x720 960x540; do
  for screen in title characters songs settings play pause results loading; do
    out="$work/$size/$screen.png"
    "$game" --assets assets --screenshot "$out" --screen "$screen" --size "$size" --autopilot \
      --song prelude_in_c.track 2>"$work/err" || fail "$screen at $size: $(cat "$work/err")"
    [ -s "$work/err" ] && fail "$screen at $size wrote to standard error: $(cat "$work/err")"
    [ "$(head -c 8 "$out" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "$out is no PNG"
    [ "$(size_of "$out")" = "$size" ] || fail "$out is $(size_of "$out")"
    # Something is drawn: the picture has more than a handful of colours.
    colours=$(ffmpeg -v error -i "$out" -f rawvideo -pix_fmt rgb24 - |
      python3 -c 'import sys; d = sys.stdin.buffer.read(); print(len({d[i:i + 3] for i in range(0, len(d), 21)}))')
    [ "$colours" -gt 50 ] || fail "$out has only $colours colours"
  done
done

"$game" --assets assets --record "$work/clips" --seconds 2 --fps 30 --size 640x360 --autopilot 2>"$work/err" ||
  fail "record: $(cat "$work/err")"
clip="$work/clips/play.mp4"
grep -qx "Saved $clip" "$work/err" || fail "record said: $(cat "$work/err")"
[ "$(size_of "$clip")" = "640x360" ] || fail "clip size $(size_of "$clip")"
streams=$(ffprobe -v error -show_entries stream=codec_name,nb_frames -of csv=p=0 "$clip")
[ "$(printf '%s\n' "$streams" | head -1)" = "h264,60" ] || fail "video: $streams"
printf '%s\n' "$streams" | sed -n 2p | grep -q '^aac,' || fail "audio: $streams"
[ "$(printf '%s\n' "$streams" | wc -l)" = 2 ] || fail "tracks: $streams"
audio=$(ffprobe -v error -select_streams a:0 -show_entries stream=duration -of csv=p=0 "$clip")
awk -v d="$audio" 'BEGIN {exit !(d >= 1.99 && d <= 2.05)}' || fail "audio lasts $audio s"
ffmpeg -v error -i "$clip" -f null - 2>"$work/decode" || fail "decoding failed"
[ -s "$work/decode" ] && fail "decoder errors: $(cat "$work/decode")"

# A size no clip can have, and a folder that cannot be made.
if "$game" --assets assets --record "$work/clips" --size 1x1 2>"$work/err"; then fail "a 1x1 clip"; fi
grep -qx "Video size 0x0 must be even and between 2 and 65535" "$work/err" || fail "1x1: $(cat "$work/err")"
touch "$work/file"
if "$game" --assets assets --record "$work/file/clips" --seconds 0.1 2>"$work/err"; then fail "a clip under a file"; fi
[ "$(wc -l <"$work/err")" = 1 ] || fail "folder error: $(cat "$work/err")"
# A size the H.264 encoder refuses: one line of ours, none of the library's.
if "$game" --assets assets --record "$work/clips" --size 8x720 --seconds 0.1 >"$work/out" 2>"$work/err"; then
  fail "an 8x720 clip"
fi
grep -qx "Video size 8x720 cannot be encoded: each side must be at least 16 and the picture at most 9437184 pixels" \
  "$work/err" || fail "8x720: $(cat "$work/err")"
[ "$(wc -l <"$work/err")" = 1 ] && [ ! -s "$work/out" ] || fail "8x720 printed: $(cat "$work/out" "$work/err")"
# A screenshot under a file names the folder it could not make.
if "$game" --assets assets --screenshot "$work/file/shot.png" 2>"$work/err"; then fail "a shot under a file"; fi
grep -qx "Create $work/file: Not a directory" "$work/err" || fail "shot under a file: $(cat "$work/err")"
# Outputs onto a FIFO or a device are refused at once with one line naming
# them (a screenshot onto a FIFO used to wait for a reader for ever); the
# FIFO stays a FIFO.
mkfifo "$work/pipe.png"
if timeout 60 "$game" --assets assets --screenshot "$work/pipe.png" --screen title 2>"$work/err"; then
  fail "a screenshot onto a FIFO"
fi
[ "$(wc -l <"$work/err")" = 1 ] && grep -qx "cannot write $work/pipe.png: a FIFO, not a regular file" "$work/err" ||
  fail "screenshot onto a FIFO: $(cat "$work/err")"
[ -p "$work/pipe.png" ] || fail "the FIFO was replaced"
mkdir -p "$work/fifo-clips"
mkfifo "$work/fifo-clips/title.mp4"
if timeout 60 "$game" --assets assets --record "$work/fifo-clips" --screen title --seconds 0.1 >"$work/out" 2>"$work/err"; then
  fail "a clip onto a FIFO"
fi
[ "$(wc -l <"$work/err")" = 1 ] && grep -qx "Create $work/fifo-clips/title.mp4: a FIFO, not a regular file" "$work/err" ||
  fail "clip onto a FIFO: $(cat "$work/err")"
[ -p "$work/fifo-clips/title.mp4" ] && ! grep -q Saved "$work/out" || fail "the clip's FIFO was replaced"
echo ok
