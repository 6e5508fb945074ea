#!/usr/bin/env bash
# velorin-track play: plays through SDL's dummy and disk drivers, stops at
# the end of the music or after --seconds, writes what reached the output mix
# with --capture (48000 Hz stereo float, through a temporary file), and says
# "no audio device: {error}" with status 1 when no driver opens.
set -u
tool="$1/velorin-track"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cat >"$work/song.track" <<'TRACK'
# Songs

## main
tempo 120
length 2
layer tone

# Layers

## tone
sine 0 0 2
TRACK

# Frames of a WAV (ffprobe), after checking its format.
frames() {
    local probe
    probe=$(ffprobe -v error -show_entries stream=sample_rate,channels,codec_name,duration_ts -of default=nw=1 "$1")
    echo "$probe" | grep -qx 'codec_name=pcm_f32le' || fail "codec: $probe"
    echo "$probe" | grep -qx 'sample_rate=48000' || fail "rate: $probe"
    echo "$probe" | grep -qx 'channels=2' || fail "channels: $probe"
    echo "$probe" | sed -n 's/^duration_ts=//p'
}

SDL_AUDIODRIVER=dummy "$tool" play "$work/song.track" --capture "$work/out.wav" 2>"$work/err" \
    || fail "play: status $? $(cat "$work/err")"
grep -q '^rendering 100%$' "$work/err" || fail "no rendering progress: $(cat "$work/err")"
grep -q 'main [0-9.]* s' "$work/err" || fail "no status line: $(cat "$work/err")"
[ ! -e "$work/out.wav.tmp" ] || fail "temporary file left behind"
# A one-second song, captured from before its start until its mix has ended.
n=$(frames "$work/out.wav")
[ "$n" -ge 48000 ] && [ "$n" -le 72000 ] || fail "captured $n frames for a 1 s song"

# --seconds stops a longer song early; the disk driver works as well.
sed 's/^length 2$/length 40/; s/^sine 0 0 2$/sine 0 0 40/' "$work/song.track" >"$work/long.track"
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/disk.raw" \
    "$tool" play "$work/long.track" --seconds 0.5 --capture "$work/short.wav" 2>"$work/err" \
    || fail "play --seconds: status $? $(cat "$work/err")"
n=$(frames "$work/short.wav")
[ "$n" -ge 19200 ] && [ "$n" -le 48000 ] || fail "captured $n frames for --seconds 0.5"

# No audio device: one line, status 1, no capture written.
SDL_AUDIODRIVER=nosuchdriver "$tool" play "$work/song.track" --capture "$work/none.wav" >"$work/out" 2>"$work/err" \
    && fail "played without a device"
[ $? = 1 ] || fail "status without a device"
grep -q '^no audio device: .' "$work/err" || fail "message without a device: $(cat "$work/err")"
[ "$(wc -l <"$work/err")" = 1 ] || fail "more than one line: $(cat "$work/err")"
[ ! -e "$work/none.wav" ] || fail "a capture was written without a device"

# Bad input is refused before any device is opened.
SDL_AUDIODRIVER=dummy "$tool" play "$work/song.track" --song nope 2>"$work/err" && fail "unknown song played"
[ "$(cat "$work/err")" = "$work/song.track: unknown song 'nope'" ] || fail "unknown song: $(cat "$work/err")"
exit 0
