#!/usr/bin/env bash
# velorin-track chart: the lane chart at each difficulty, the chart settings
# file beside the song, the piano chart, and the error lines.
# Usage: track_chart.sh <build dir>
set -u
tool="$1/velorin-track"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# 120 bpm: a beat lasts 0.5 s.
cat >"$work/tune.track" <<'TRACK'
# Meta
title Little Tune

# Songs
## main
tempo 120
length 8
layer Lead
layer Other

# Layers
## Lead
sine 0 0 0.25
sine 0.25 4 0.25
sine 0.5 7 0.25
sine 1 4 1
sine 2 0 2

## Other
sine 3 2 1
TRACK

expect() {  # expect NAME EXPECTED-TEXT ARGS...
    local name="$1" expected="$2"
    shift 2
    "$tool" chart "$@" >"$work/out" 2>"$work/err" || fail "$name: status $? ($(cat "$work/err"))"
    [ "$(cat "$work/out")" = "$expected" ] || fail "$name: got
$(cat "$work/out")"
    [ ! -s "$work/err" ] || fail "$name wrote to stderr: $(cat "$work/err")"
}

# Normal thins to 0.18 s: the note at 0.125 s goes; three pitches use lanes 0, 2 and 3.
expect "normal" "title Little Tune
length 4
notes 4
0 0 0
0.25 3 7
0.5 2 4
1 0 0" "$work/tune.track"

expect "hard" "title Little Tune
length 4
notes 5
0 0 0
0.125 2 4
0.25 3 7
0.5 2 4
1 0 0" "$work/tune.track" --difficulty hard

# Easy thins to 0.35 s: two pitches on lanes 1 and 2.
expect "easy" "title Little Tune
length 4
notes 3
0 1 0
0.5 2 4
1 1 0" --difficulty easy "$work/tune.track"

# The base is the C at -9, so pitch 0 (an A) is key 9.
expect "piano" "base -9
moved 0
0 0.125 9 tap
0.125 0.25 13 tap
0.25 0.375 16 tap
0.5 1 13 hold
1 2 9 hold" --piano "$work/tune.track"

# At 75 % every time is the 100 % time divided by 0.75 (thinned at 100 %).
expect "speed" "title Little Tune
length 5.3333335
notes 4
0 0 0
0.33333334 3 7
0.6666667 2 4
1.3333334 0 0" --speed 0.75 "$work/tune.track"
expect "piano speed" "base -9
moved 0
0 0.16666667 9 tap
0.16666667 0.33333334 13 tap
0.33333334 0.5 16 tap
0.6666667 1.3333334 13 hold
1.3333334 2.6666667 9 hold" --piano --speed 0.75 "$work/tune.track"

# The chart settings beside the song choose the layer.
printf '# Chart\nlayer Other\n' >"$work/tune.chart.cfg"
expect "settings" "title Little Tune
length 4
notes 1
1.5 1 2" "$work/tune.track"

# A MIDI file is converted as the game converts it: middle C for one beat at
# 120 bpm is pitch -9 at 0 s.
printf 'MThd\x00\x00\x00\x06\x00\x00\x00\x01\x00\x60MTrk\x00\x00\x00\x0c\x00\x90\x3c\x64\x60\x80\x3c\x00\x00\xff\x2f\x00' \
    >"$work/one.MID"
expect "midi" "title one
length 0.5
notes 1
0 1 -9" "$work/one.MID"

# Errors: one line "{path}: {error}" on standard error and status 1.
expect_error() {  # expect_error NAME EXPECTED-LINE ARGS...
    local name="$1" expected="$2"
    shift 2
    "$tool" chart "$@" >"$work/out" 2>"$work/err"
    status=$?
    [ "$status" = 1 ] || fail "$name: status $status"
    [ "$(cat "$work/err")" = "$expected" ] || fail "$name: stderr $(cat "$work/err")"
    [ ! -s "$work/out" ] || fail "$name wrote to stdout: $(cat "$work/out")"
}

printf '# Chart\nmode drums\n' >"$work/tune.chart.cfg"
expect_error "bad settings" "$work/tune.track: $work/tune.chart.cfg: mode is neither lanes nor piano: drums" \
    "$work/tune.track"
rm "$work/tune.chart.cfg"

sed 's/^## Lead$/## Melody/; s/^layer Lead$/layer Melody/' "$work/tune.track" >"$work/nolead.track"
expect_error "piano without Lead" "$work/nolead.track: no Lead layer" --piano "$work/nolead.track"

printf '# Songs\n## main\ntempo 90 120 140\n' >"$work/bad.track"
expect_error "load error" \
    "$work/bad.track: line 3: line 1: @tempo takes <start> [<end>]; a tempo map separates its points with commas" \
    "$work/bad.track"

for speed in 0.2 4.5 fast 1e9; do
    expect_error "speed $speed" "velorin-track chart: speed must be a number from 0.25 to 4" \
        --speed "$speed" "$work/tune.track"
done

printf 'MThd\x00' >"$work/cut.mid"
"$tool" chart "$work/cut.mid" >/dev/null 2>"$work/err" && fail "a cut MIDI file should fail"
[ "$(wc -l <"$work/err")" = 1 ] && grep -q "^$work/cut.mid: " "$work/err" || fail "cut MIDI file: $(cat "$work/err")"

"$tool" chart "$work/missing.track" >/dev/null 2>"$work/err" && fail "missing file should fail"
grep -q "^$work/missing.track: " "$work/err" || fail "missing file: $(cat "$work/err")"

"$tool" chart --help >"$work/out" || fail "--help status"
grep -q "Usage: velorin-track chart" "$work/out" || fail "--help text: $(cat "$work/out")"
"$tool" chart >/dev/null 2>&1 && fail "no file given should fail"
"$tool" chart --difficulty brutal "$work/tune.track" >/dev/null 2>&1 && fail "unknown difficulty should fail"
exit 0
