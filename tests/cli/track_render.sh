#!/usr/bin/env bash
# velorin-track render: a song becomes a 44100 Hz stereo float WAV of the
# song's length; bad input gives one line on standard error and status 1.
set -u
tool="$1/velorin-track"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cat >"$work/song.track" <<'TRACK'
# Songs

## intro
tempo 120
length 8
param side 0
layer melody
layer beat

## other
tempo 60
length 4
layer melody

# Layers

## melody
@pan param side -1 1
sine 0 0 1
saw 1 4 1 chord 0 3
triangle 2 7 2

## beat
@loop 2
@effect reverb 0.5 0.5 0.2
sine 0 -24 0.25
TRACK

"$tool" render "$work/song.track" -o "$work/out.wav" 2>"$work/err" || fail "render: status $? $(cat "$work/err")"
grep -Eq '^2 layers, 4\.0 s of audio, rendered in [0-9]+ ms$' "$work/err" || fail "summary line: $(cat "$work/err")"
grep -Eq '^loudness -?[0-9]+\.[0-9] LUFS, true peak -?[0-9]+\.[0-9] dBTP$' "$work/err" ||
  fail "loudness line: $(cat "$work/err")"
[ "$(wc -l <"$work/err")" = 2 ] || fail "more than two lines: $(cat "$work/err")"
own=$(sed -n 's/^loudness \(.*\) LUFS.*/\1/p' "$work/err")
# Levelled as the game plays it: at -16 LUFS, a mix of its own otherwise.
"$tool" render --normalize "$work/song.track" -o "$work/levelled.wav" 2>"$work/err" ||
  fail "render --normalize: $(cat "$work/err")"
levelled=$(sed -n 's/^loudness \(.*\) LUFS.*/\1/p' "$work/err")
awk -v l="$levelled" 'BEGIN { exit !(l >= -16.3 && l <= -15.7) }' || fail "levelled at $levelled LUFS"
awk -v o="$own" 'BEGIN { exit !(o < -17 || o > -15) }' || fail "the song's own mix is already at $own LUFS"
cmp -s "$work/out.wav" "$work/levelled.wav" && fail "--normalize wrote the song's own mix"
probe=$(ffprobe -v error -show_entries stream=sample_rate,channels,codec_name,duration_ts -of default=nw=1 "$work/out.wav")
echo "$probe" | grep -qx 'codec_name=pcm_f32le' || fail "codec: $probe"
echo "$probe" | grep -qx 'sample_rate=44100' || fail "rate: $probe"
echo "$probe" | grep -qx 'channels=2' || fail "channels: $probe"
echo "$probe" | grep -qx 'duration_ts=176400' || fail "length (8 beats at 120 bpm): $probe"
[ ! -e "$work/out.wav.tmp" ] || fail "temporary file left behind"
# At half speed the song lasts twice as long.
"$tool" render "$work/song.track" --speed 0.5 -o "$work/slow.wav" 2>"$work/err" || fail "--speed: $(cat "$work/err")"
grep -Eq '^2 layers, 8\.0 s of audio' "$work/err" || fail "--speed summary: $(cat "$work/err")"
probe=$(ffprobe -v error -show_entries stream=duration_ts -of default=nw=1 "$work/slow.wav")
echo "$probe" | grep -qx 'duration_ts=352800' || fail "length at half speed: $probe"

# Another song and a parameter; the same input renders the same bytes.
"$tool" render "$work/song.track" --song other --param side=1 -o "$work/a.wav" 2>"$work/err" || fail "--song: $(cat "$work/err")"
grep -Eq '^1 layers, 4\.0 s of audio' "$work/err" || fail "--song summary: $(cat "$work/err")"
"$tool" render "$work/song.track" --song other --param side=1 -o "$work/b.wav" 2>/dev/null || fail "second render"
cmp -s "$work/a.wav" "$work/b.wav" || fail "two renders differ"
"$tool" render "$work/song.track" --song other --param side=-1 -o "$work/c.wav" 2>/dev/null || fail "third render"
cmp -s "$work/a.wav" "$work/c.wav" && fail "the pan parameter changed nothing"

# Failures: one line each, status 1, no output file.
expect_error() {
    local want="$1"; shift
    "$tool" render "$@" >"$work/out" 2>"$work/err" && fail "should fail: $*"
    [ "$(cat "$work/err")" = "$want" ] || fail "error for $*: $(cat "$work/err")"
}
expect_error "$work/song.track: unknown song 'nope'" "$work/song.track" --song nope -o "$work/x.wav"
expect_error "velorin-track render: --param takes NAME=VALUE, got 'side'" "$work/song.track" --param side -o "$work/x.wav"
expect_error "velorin-track render: no output file given (-o OUT.wav)" "$work/song.track"
expect_error "velorin-track render: speed must be a number from 0.25 to 4" "$work/song.track" --speed 5 -o "$work/x.wav"
expect_error "velorin-track render: speed must be a number from 0.25 to 4" "$work/song.track" --speed slow -o "$work/x.wav"
printf '# Songs\n\n## s\nlayer l\n\n# Layers\n\n## l\nsine 0 0 1000000000\n' >"$work/huge.track"
expect_error "$work/huge.track: song 's' lasts longer than the limit of 1800 s" "$work/huge.track" -o "$work/x.wav"
# A parameter the song never reads is named, with those it does.
expect_error "velorin-track render: unknown parameter 'nosuch' (song 'intro' reads: side)" "$work/song.track" --param nosuch=1 -o "$work/x.wav"
expect_error "velorin-track render: unknown parameter 'nosuch' (song 's' reads no parameters)" "$work/huge.track" --param nosuch=1 -o "$work/x.wav"

# Values that would put NaN or infinity into the audio are refused when read.
bad_value() {
    printf '# Songs\n\n## s\nlayer l\n\n# Layers\n\n## l\n%s\nsine 0 0 1\n' "$1" >"$work/bad.track"
    expect_error "$work/bad.track: line 9: line 1: $2" "$work/bad.track" -o "$work/x.wav"
}
bad_value "@effect compressor 0.1 0" "compressor ratio 0 must be 1 or more"
bad_value "@effect reverb 0.5 1e9 0.2" "reverb decay 1e9 must be within 0..1"
bad_value "@volume 1e39" "volume 1e39 must be within 0..1000"
bad_value "@effect eq 1e9 0" "eq low_db 1e9 must lie within -60 to 60 dB"
[ ! -e "$work/x.wav" ] || fail "a refused render wrote a file"

# What the reader accepts renders to finite samples, at the ends of each range.
printf '# Songs\n\n## s\nlayer l\n\n# Layers\n\n## l\n@volume 1000\n@effect compressor 0 1 0 0\n@effect reverb 1 1 1 1e9\n@effect eq 60 -60 1 1e30\n@effect echo 1e30 1e30 -1e30\n@effect lowpass 0\n@effect highpass inf\n@effect tremolo -1e30 1e30\n@effect bitcrusher -inf\nsine 0 0 1 volume 1e38\n' >"$work/edge.track"
"$tool" render "$work/edge.track" -o "$work/edge.wav" 2>"$work/err" || fail "edge values: $(cat "$work/err")"
python3 - "$work/edge.wav" <<'PY' || fail "the edge values gave NaN or infinity"
import math, struct, sys
data = open(sys.argv[1], "rb").read()
at = data.index(b"data") + 8
samples = struct.unpack("<%df" % ((len(data) - at) // 4), data[at:at + (len(data) - at) // 4 * 4])
sys.exit(0 if samples and all(math.isfinite(x) for x in samples) else 1)
PY
[ ! -e "$work/x.wav" ] || fail "a failed render wrote a file"

"$tool" render --help >"$work/out" || fail "--help status"
grep -q "Usage: velorin-track render" "$work/out" || fail "--help text: $(cat "$work/out")"
exit 0
