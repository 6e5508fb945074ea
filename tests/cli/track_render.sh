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
[ "$(wc -l <"$work/err")" = 1 ] || fail "more than one line: $(cat "$work/err")"
probe=$(ffprobe -v error -show_entries stream=sample_rate,channels,codec_name,duration_ts -of default=nw=1 "$work/out.wav")
echo "$probe" | grep -qx 'codec_name=pcm_f32le' || fail "codec: $probe"
echo "$probe" | grep -qx 'sample_rate=44100' || fail "rate: $probe"
echo "$probe" | grep -qx 'channels=2' || fail "channels: $probe"
echo "$probe" | grep -qx 'duration_ts=176400' || fail "length (8 beats at 120 bpm): $probe"
[ ! -e "$work/out.wav.tmp" ] || fail "temporary file left behind"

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
printf '# Songs\n\n## s\nlayer l\n\n# Layers\n\n## l\nsine 0 0 1000000000\n' >"$work/huge.track"
expect_error "$work/huge.track: document error: song 's': layer 'l' would hold 500000000 s of audio, more than the limit of 1800 s" "$work/huge.track" -o "$work/x.wav"
[ ! -e "$work/x.wav" ] || fail "a failed render wrote a file"

"$tool" render --help >"$work/out" || fail "--help status"
grep -q "Usage: velorin-track render" "$work/out" || fail "--help text: $(cat "$work/out")"
exit 0
